#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "ui/UiRules.h"

namespace {

// 标签6 tells one thing at a time: what stands and matters most.
TEST(StatusText, AWaitingBatchThenAPasteFailureThenTheLogsThenTheCopy) {
    using enum UiString;
    struct Case {
        StatusFacts facts;
        std::optional<UiString> text;
    };
    const Case cases[] = {
        {{false, false, false}, std::nullopt},
        {{true, false, false}, 标签6粘贴失败},
        {{false, true, false}, 标签6日志失败},
        {{false, false, true}, 标签6复制成功},
        {{true, true, false}, 标签6粘贴失败},
        {{false, true, true}, 标签6日志失败},
        {{true, true, true}, 标签6粘贴失败},
        {{true, false, true}, 标签6粘贴失败},
        {{true, true, true, true}, 标签6等待窗口},
        {{false, false, false, true}, 标签6等待窗口},
        {{true, true, false, false, true}, 标签6Output设置有误},
        {{false, true, false, false, true}, 标签6日志失败},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusText(c.facts), c.text)
            << c.facts.pasteFailed << c.facts.logFailing << c.facts.copied;
}

// The address the user clicked to stays shown after a change that keeps
// it; one the default route gave is replaced by the new default.
TEST(AddressToShow, TheOneClickedToStaysWhileTheHostHasIt) {
    const std::vector<Text> ab = {"10.0.0.2", "192.168.1.5"};
    const struct {
        std::size_t shown;
        std::vector<Text> after;
        std::size_t expected;
    } cases[] = {
        {1, {"10.9.0.2", "10.0.0.2", "192.168.1.5"}, 2},  // clicked to, and kept
        {1, {"10.0.0.2"}, 0},                              // clicked to, and gone
        {0, {"10.9.0.2", "10.0.0.2", "192.168.1.5"}, 0},  // never clicked: the default route's
        {0, {}, 0},
        {5, {"10.0.0.2"}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(addressToShow(ab, c.shown, c.after), c.expected) << c.shown;
}

TEST(TrayActions, MapTheShellsMouseMessages) {
    EXPECT_EQ(trayActionOf(0x0202), TrayAction::LeftUp);
    EXPECT_EQ(trayActionOf(0x0203), TrayAction::LeftDoubleClick);
    EXPECT_EQ(trayActionOf(0x0205), TrayAction::RightUp);
    EXPECT_EQ(trayActionOf(0x007B), TrayAction::RightUp);
    EXPECT_EQ(trayActionOf(0x0201), std::nullopt);
    EXPECT_EQ(trayActionOf(0x0200), std::nullopt);
}

TEST(CloseAnswer, OnlyOkOrAFailedBoxAllowsTheClose) {
    EXPECT_TRUE(closeAllowed(1));   // IDOK
    EXPECT_TRUE(closeAllowed(0));   // the box failed
    EXPECT_TRUE(closeAllowed(10));  // anything else
    for (int refusing = 2; refusing <= 7; ++refusing) EXPECT_FALSE(closeAllowed(refusing)) << refusing;
}

TEST(TrayIconImage, HasTheIconLayoutTheTrayNeeds) {
    std::ifstream file(SOURCE_DIR "/ui/scanner.ico", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(bytes.size(), 4286u);
    const auto image = firstIconImage(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bytes - bytes.data(), 22);
    EXPECT_EQ(image->size, 4264u);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    EXPECT_EQ(image->bitsPerPixel, 32);
}

TEST(TrayIconImage, RejectsMalformedFiles) {
    std::vector<unsigned char> bytes(22 + 40, 0);
    EXPECT_FALSE(firstIconImage(bytes.data(), 10));
    EXPECT_FALSE(firstIconImage(bytes.data(), bytes.size()));  // resource type 0
    bytes[2] = 1, bytes[4] = 1, bytes[6 + 8] = 40, bytes[6 + 12] = 23;  // runs past the end
    EXPECT_FALSE(firstIconImage(bytes.data(), bytes.size()));
}

}  // namespace
