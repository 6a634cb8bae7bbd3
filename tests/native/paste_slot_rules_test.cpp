// The paste slot: a paste given up, a window that changes, a reader that
// is not the target, and the user's own copy, against the fake desktop.
#include "tests/native/DeliveryFakes.h"

namespace {

using namespace delivery_fakes;

TEST(ScanDelivery, APasteNeverReadLeavesAPlaceholderAndTheSlotUntilItIsRead) {
    FakeDesktop desktop;
    desktop.deliver("A");
    EXPECT_EQ(desktop.read(), "A");
    desktop.advance(500);
    desktop.deliver("B");
    desktop.advance(ScanDelivery::ReadTimeoutMs);
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "not typed B: never read"}));
    EXPECT_EQ(desktop.takenOff, 0) << "given up, but left on the clipboard";
    EXPECT_TRUE(desktop.placeholder);
    desktop.deliver("C");
    desktop.advance(1500);
    EXPECT_EQ(desktop.sent.size(), 2u) << "C waits while B's keys may still paste";
    EXPECT_EQ(desktop.read(), "") << "the window wakes: B's late paste pastes nothing";
    EXPECT_EQ(desktop.sent.size(), 3u) << "and C goes out at once";
    EXPECT_EQ(desktop.read(), "C");
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "not typed B: never read", "typed C"}));
}

// While the slot is taken, each scan waits at most its own ten seconds, and
// the slot is free once the window is gone or the user has moved on.
TEST(ScanDelivery, ATakenSlotIsFreedByTheWindowGoingOrAnotherInFront) {
    struct Case {
        const char* name;
        void (*event)(FakeDesktop&);
        const char* b;  // the outcome of the scan that waited
        const char* c;  // of the next one, for the window in front then
        std::size_t chords;  // SendInputs made by B's ten seconds
    };
    const Case cases[] = {
        // Answering messages is no sign of it either: a thread waiting in a
        // call answers, and reads no keys.
        {"nothing happens", [](FakeDesktop&) {}, "not typed B: never read", "not typed C: never read", 1},
        {"the window is destroyed",
         [](FakeDesktop& d) {
             d.windows.erase(0x100);
             d.front = {};
             d.verdict = TargetVerdict::NoTarget;
         },
         "not typed B: window changed", "not typed C: no target", 1},
        {"another window comes to the front",
         [](FakeDesktop& d) {
             d.front = {0x200, 43};
             d.reader = 43;
         },
         "not typed B: window changed", "typed C", 1},
        {"a clipboard manager reads the placeholder",
         [](FakeDesktop& d) {
             d.reader = 99;
             d.read();
             d.reader = 100;  // the placeholder is read by the window at last, but later
         },
         "not typed B: never read", "not typed C: never read", 1},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.deliver("A");
        desktop.advance(ScanDelivery::ReadTimeoutMs + 2000);
        desktop.deliver("B");  // while A's window is in front
        desktop.advance(3000);
        c.event(desktop);
        // Each waits at most its own ten seconds from its arrival.
        desktop.advance(ScanDelivery::ReadTimeoutMs - 3000);
        EXPECT_EQ(desktop.outcomes.size(), 2u) << c.name;
        EXPECT_EQ(desktop.outcomes.back(), c.b) << c.name;
        EXPECT_EQ(desktop.sent.size(), c.chords) << c.name;
        desktop.deliver("C");
        desktop.read();
        desktop.advance(ScanDelivery::ReadTimeoutMs);
        EXPECT_EQ(desktop.outcomes.back(), c.c) << c.name;
        EXPECT_EQ(desktop.outcomes.front(), "not typed A: never read") << c.name;
    }
}

// A scan that waited nearly all of its time is not sent: its paste would be
// given up before the window could read it, and leave a blank line there.
TEST(ScanDelivery, AScanWithTooLittleOfItsTimeLeftIsNotSent) {
    struct Case {
        uint64_t leftMs;  // of its ten seconds, when its turn comes
        bool sent;
    };
    const Case cases[] = {{ScanDelivery::MinReadMs + 500, true}, {ScanDelivery::MinReadMs, true},
                          {ScanDelivery::MinReadMs - 1, false}, {1, false}};
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.deliver("A");
        desktop.advance(100);
        desktop.deliver("B");
        desktop.advance(ScanDelivery::ReadTimeoutMs - c.leftMs);
        desktop.read();  // A, read at last
        EXPECT_EQ(desktop.sent.size(), c.sent ? 2u : 1u) << c.leftMs;
        EXPECT_EQ(desktop.outcomes.back(), c.sent ? "typed A" : "not typed B: never read") << c.leftMs;
    }
}

TEST(ScanDelivery, OnlyTheTargetsOwnReadCountsAsItsPaste) {
    struct Case {
        const char* name;
        std::optional<uint32_t> reader;
        uint32_t focusProcess;
        bool counts;
    };
    const Case cases[] = {
        {"the window's own process", 42, 0, true},
        {"opened without a window", std::nullopt, 0, true},
        {"a clipboard manager", 99, 0, false},
        {"the process of the focus in a hosted frame", 77, 77, true},
        {"another process than the focus's", 99, 77, false},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.deliver("A");
        desktop.deliver("B");
        desktop.reader = c.reader;
        desktop.focusProcess = c.focusProcess;
        EXPECT_EQ(desktop.read().has_value(), c.counts) << c.name;
        EXPECT_EQ(desktop.outcomes.size(), c.counts ? 1u : 0u) << c.name;
        EXPECT_EQ(desktop.placed.size(), c.counts ? 2u : 1u) << c.name << ": B waits for the target's own read";
        desktop.reader = 42;
        desktop.read();
        EXPECT_EQ(desktop.outcomes.front(), "typed A") << c.name;
    }
}

// Between scans the last code is there for the user's own Ctrl+V, which
// goes into the window in front; a program behind it reads nothing.
TEST(ScanDelivery, BetweenScansOnlyTheWindowInFrontReadsTheLastCode) {
    FakeDesktop desktop;
    desktop.deliver("A");
    desktop.read();
    desktop.advance(ScanDelivery::OpenRetryMs);
    desktop.reader = 99;
    EXPECT_FALSE(desktop.delivery.readerCounts());
    desktop.front = {0x300, 99};
    EXPECT_TRUE(desktop.delivery.readerCounts());
}

TEST(ScanDelivery, AScanForAWindowNoLongerInFrontIsNotTyped) {
    FakeDesktop desktop;
    desktop.deliver("A");
    desktop.advance(300);
    desktop.deliver("B");
    desktop.advance(300);
    desktop.deliver("C");
    desktop.front = {0x200, 43};  // the user switches to a chat window
    desktop.advance(ScanDelivery::SlotCheckMs);
    EXPECT_EQ(desktop.outcomes, (Outcomes{"not typed A: window changed", "not typed B: window changed",
                                          "not typed C: window changed"}));
    EXPECT_EQ(desktop.placed, std::vector<Text>{"A"}) << "nothing goes to the chat window";
    desktop.deliver("D");  // scanned while the chat window is in front: it is D's
    desktop.reader = 43;
    EXPECT_EQ(desktop.read(), "D");
    EXPECT_EQ(desktop.outcomes.back(), "typed D");
}

// The user copies while a paste is pending: the copy stays, and the scan
// is not typed; its keys may still paste the copy, and no placeholder is
// left to tell when they have, so the slot stays taken until the user
// moves on.
TEST(ScanDelivery, TheUsersCopyDuringAPendingPasteStaysAndTheScanIsNotTyped) {
    FakeDesktop desktop;
    desktop.deliver("A");
    desktop.deliver("B");
    desktop.copyElsewhere();
    EXPECT_EQ(desktop.outcomes, Outcomes{"not typed A: taken"});
    EXPECT_FALSE(desktop.placeholder);
    EXPECT_EQ(desktop.takenOff, 0) << "the copy is not wiped";
    desktop.advance(ScanDelivery::ReadTimeoutMs);
    EXPECT_EQ(desktop.placed, std::vector<Text>{"A"}) << "B waited while A's keys may still paste";
    EXPECT_EQ(desktop.outcomes.back(), "not typed B: never read");
    desktop.front = {0x200, 43};  // the user moves on
    desktop.reader = 43;
    desktop.advance(ScanDelivery::SlotCheckMs);
    desktop.deliver("B");
    EXPECT_EQ(desktop.placed, (std::vector<Text>{"A", "B"}));
    EXPECT_EQ(desktop.read(), "B");
    // After the give-up the copy is left alone too.
    desktop.deliver("C");
    desktop.advance(ScanDelivery::ReadTimeoutMs / 2);
    desktop.copyElsewhere();
    desktop.advance(ScanDelivery::ReadTimeoutMs);
    EXPECT_EQ(desktop.outcomes.back(), "not typed C: taken");
    EXPECT_FALSE(desktop.placeholder);
    EXPECT_EQ(desktop.takenOff, 0);
}

}  // namespace
