/*
 * Drives ArrivalGathering on a millisecond clock. take reports whether a connection's piece is
 * held back, and due returns what has waited long enough. finish hands over one connection's text
 * at once, and nextDueIn and idle tell the caller when to look again.
 */
#include <gtest/gtest.h>

#include "app/ArrivalGathering.h"

namespace {

// Two peers that differ only in their first value, so each connection gathers apart.
const Peer Phone{0x0A000001, 4000};
const Peer Other{0x0A000002, 4000};

Text longPart(std::size_t size, char fill = 'q') { return Text(size, fill); }

TEST(ArrivalGathering, ShortArrivalsAndArrivalsWithTheSeparatorGoStraightOn) {
    ArrivalGathering gathering;
    const Text cases[] = {
        "6901234567892",
        longPart(ArrivalGathering::LongArrivalBytes - 1),
        longPart(3000) + "[ScannerGunSplitter]",
        "[ScannerGunSplitter]" + longPart(3000),
    };
    for (const Text& bytes : cases) EXPECT_FALSE(gathering.take(Phone, bytes, 0)) << bytes.size();
    EXPECT_TRUE(gathering.idle());
    EXPECT_EQ(gathering.nextDueIn(0), 0);
}

TEST(ArrivalGathering, ALongPieceWaitsForTheRestUntilTheConnectionIsQuiet) {
    ArrivalGathering gathering;
    EXPECT_TRUE(gathering.take(Phone, longPart(1500, 'a'), 0));
    EXPECT_EQ(gathering.nextDueIn(0), ArrivalGathering::QuietMs);
    EXPECT_TRUE(gathering.due(20).empty());
    EXPECT_TRUE(gathering.take(Phone, longPart(1500, 'b'), 20));  // the rest, 20 ms later
    EXPECT_TRUE(gathering.take(Phone, "[ScannerGunSplitter]", 30));
    // With pieces at 0, 20 and 30 ms, nothing is due at 79 and all three come out together at 80,
    // which is QuietMs after the last piece. The separator piece joins the pending text rather
    // than ending it.
    EXPECT_TRUE(gathering.due(79).empty());
    const auto done = gathering.due(80);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].client, Phone);
    EXPECT_EQ(done[0].bytes, longPart(1500, 'a') + longPart(1500, 'b') + "[ScannerGunSplitter]");
    EXPECT_TRUE(gathering.idle());
    EXPECT_FALSE(gathering.take(Phone, "next", 90)) << "the next scan is handled at once";
}

TEST(ArrivalGathering, ASenderThatNeverPausesIsCutAfterTheLongestTime) {
    ArrivalGathering gathering;
    int64_t now = 0;
    ASSERT_TRUE(gathering.take(Phone, longPart(2000), now));
    // A 64 KiB piece every 30 ms keeps the connection from going quiet, so only the longest-time
    // limit can end the gathering. The assert at 2000 ms stops the loop if that limit never ends
    // it.
    while (gathering.due(now).empty()) {
        now += 30;
        gathering.take(Phone, longPart(64 * 1024), now);
        ASSERT_LE(now, 2000);
    }
    EXPECT_GE(now, ArrivalGathering::LongestMs);
    EXPECT_LT(now, ArrivalGathering::LongestMs + 30);
}

TEST(ArrivalGathering, OnlyTheStartOfAHugeSendIsKept) {
    ArrivalGathering gathering;
    gathering.take(Phone, longPart(1024 * 1024), 0);
    gathering.take(Phone, longPart(1024 * 1024), 10);
    const auto done = gathering.due(1000);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].bytes.size(), ArrivalGathering::KeptBytes);
}

TEST(ArrivalGathering, ConnectionsAreGatheredApartAndALeavingOneIsCompleteAtOnce) {
    ArrivalGathering gathering;
    EXPECT_TRUE(gathering.take(Phone, longPart(1100, 'p'), 0));
    // Other's short piece passes straight on because Other holds nothing yet. Phone's short "end"
    // at 40 joins Phone's pending text.
    EXPECT_FALSE(gathering.take(Other, "short", 10));
    EXPECT_TRUE(gathering.take(Other, longPart(1100, 'o'), 20));
    EXPECT_TRUE(gathering.take(Phone, "end", 40));
    const auto left = gathering.finish(Other);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->bytes, longPart(1100, 'o'));
    EXPECT_FALSE(gathering.finish(Other));
    EXPECT_EQ(gathering.nextDueIn(40), ArrivalGathering::QuietMs);
    const auto done = gathering.due(90);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].bytes, longPart(1100, 'p') + "end");
}

}  // namespace
