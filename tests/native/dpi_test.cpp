/*
 * Checks the DPI scaling helpers against hand-worked tables: rectangles laid out at 96 DPI, and
 * negative font heights.
 */
#include <gtest/gtest.h>

#include "ui/Dpi.h"

namespace {

TEST(DpiScaling, KeepsEveryValueAt96AndScalesEdgesElsewhere) {
    struct Case {
        LayoutRect at96;
        int dpi;
        LayoutRect scaled;
    };
    // The expected rectangles fit this rule: scale each edge, round halves up, and take width and
    // height as far edge minus near edge. For example, {1,1,1,1} at 144 has edges 1.5 and 3, which
    // become 2 and 3, so the width is 1.
    const Case cases[] = {
        {{80, 16, 193, 24}, 96, {80, 16, 193, 24}},
        {{80, 16, 193, 24}, 144, {120, 24, 290, 36}},  // 1.5: 289.5 rounds up at the far edge
        {{11, 154, 369, 136}, 120, {14, 193, 461, 170}},  // 1.25
        {{17, 56, 39, 22}, 192, {34, 112, 78, 44}},
        {{0, 0, 399, 332}, 144, {0, 0, 599, 498}},
        {{1, 1, 1, 1}, 144, {2, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        const LayoutRect got = scaleRect(c.at96, c.dpi);
        EXPECT_EQ(got, c.scaled) << c.at96.x << "," << c.at96.y << " at " << c.dpi << ": " << got.x << "," << got.y
                                 << " " << got.width << "x" << got.height;
    }
}

TEST(DpiScaling, FontHeightsKeepTheirSign) {
    EXPECT_EQ(scaleToDpi(-12, 96), -12);
    EXPECT_EQ(scaleToDpi(-12, 144), -18);
    EXPECT_EQ(scaleToDpi(-16, 120), -20);
    EXPECT_EQ(scaleToDpi(-13, 144), -20);  // -19.5 away from zero
    EXPECT_EQ(scaleToDpi(0, 144), 0);
}

}  // namespace
