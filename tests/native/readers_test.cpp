// The readers the program connects to: which ones the setting names, and
// how long a lost one waits before it is tried again.
#include <gtest/gtest.h>

#include "readers/ReaderRules.h"

namespace {

TEST(ReadersSetting, NamesHostAndPortOfEachEntry) {
    const std::vector<ReaderAddress> readers =
        readersSetting(" 10.0.0.7:9004, reader.local:51236 ,,bad, x:0, :23, h:70000,10.0.0.7:9004");
    const std::vector<ReaderAddress> expected = {
        {"10.0.0.7:9004", "10.0.0.7", 9004}, {"reader.local:51236", "reader.local", 51236},
        {"bad", "", 0}, {"x:0", "", 0}, {":23", "", 0}, {"h:70000", "", 0},
    };
    EXPECT_EQ(readers, expected);
    EXPECT_TRUE(readersSetting("").empty());
}

TEST(RetryDelay, DoublesFromOneSecondToThirtyAndStartsAgainOnceOneHolds) {
    RetryDelay delay;
    std::vector<uint32_t> waits;
    for (int i = 0; i < 8; ++i) waits.push_back(delay.next());
    EXPECT_EQ(waits, (std::vector<uint32_t>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    delay.reset();
    EXPECT_EQ(delay.next(), 1000u);
}

}  // namespace
