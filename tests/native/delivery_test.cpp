// The queue of scans waiting for the clipboard: offers, reads, retries and
// the bounds, against the fake desktop.
#include "tests/native/DeliveryFakes.h"

namespace {

using namespace delivery_fakes;

// A paste counts as typed only once the target reads the clipboard. After that read and
// OpenRetryMs more, the offer is renewed once and no timer is left running.
TEST(ScanDelivery, AScanIsOfferedTypedAndDoneWhenTheTargetReadsIt) {
    FakeDesktop desktop;
    desktop.deliver("Z");
    EXPECT_EQ(desktop.placed, std::vector<Text>{"Z"});
    EXPECT_TRUE(desktop.outcomes.empty()) << "typed only once the paste is read";
    desktop.read();
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed Z"});
    EXPECT_TRUE(desktop.nothingPending());
    desktop.advance(ScanDelivery::OpenRetryMs);
    EXPECT_EQ(desktop.renewed, 1) << "offered again once the target has closed the clipboard";
    EXPECT_FALSE(desktop.wakeAt) << "idle, no timer runs";
}

// The reader of a paste closes the clipboard a moment after its read: the
// scan waiting behind goes on as soon as it can open it, not a timer later.
TEST(ScanDelivery, AfterAReadTheNextScanTakesTheClipboardOnceTheReaderLetsGo) {
    // Each row gives how many opens fail before the clipboard is free and how long after the read
    // B must be placed. Up to QuickRetries failures are absorbed within the same millisecond,
    // while one more defers B by a full OpenRetryMs.
    const struct {
        int busyTries;
        uint64_t placedAfterMs;
    } cases[] = {{0, 0}, {5, 0}, {ScanDelivery::QuickRetries, 0}, {ScanDelivery::QuickRetries + 1, ScanDelivery::OpenRetryMs}};
    for (const auto& c : cases) {
        FakeDesktop desktop;
        desktop.deliver("A");
        desktop.deliver("B");
        desktop.busyTries = c.busyTries;
        desktop.read();
        const uint64_t readAt = desktop.now;
        while (desktop.placed.size() < 2 && desktop.now < readAt + 100) desktop.advance(1);
        ASSERT_EQ(desktop.placed, (std::vector<Text>{"A", "B"})) << c.busyTries;
        EXPECT_EQ(desktop.now - readAt, c.placedAfterMs) << c.busyTries << " tries";
    }
}

// After a read and a renewal, the next code is filled into the standing offer rather than placed
// anew. B and C land in filled, not placed, and each still gets its own key send.
TEST(ScanDelivery, TheNextScanGoesBehindTheOfferMadeAgainAfterTheLastRead) {
    FakeDesktop desktop;
    desktop.deliver("A");
    desktop.read();
    desktop.advance(300);
    desktop.deliver("B");
    EXPECT_EQ(desktop.placed, std::vector<Text>{"A"});
    EXPECT_EQ(desktop.filled, std::vector<Text>{"B"});
    // Two key sends: one for A's paste and one for B's.
    EXPECT_EQ(desktop.sent.size(), 2u);
    desktop.read();
    desktop.advance(300);
    desktop.deliver("C");
    EXPECT_EQ(desktop.filled, (std::vector<Text>{"B", "C"}));
    // Each read followed by 300 ms renews the offer once, which makes two renewals by the time C
    // comes.
    EXPECT_EQ(desktop.renewed, 2);
    desktop.read();
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "typed B", "typed C"}));
}

// Whatever happened to the clipboard since the last read, the next scan's
// paste renders its own code: an offer that may no longer stand is made anew.
TEST(ScanDelivery, AnOfferThatMayNoLongerStandIsMadeAfresh) {
    // Each row disturbs the clipboard in one way, and renewed says whether the offer was remade
    // before B came. In every row B must be placed with a fresh open, never filled into an offer
    // that may be gone.
    struct Case {
        const char* name;
        void (*between)(FakeDesktop&);
        int renewed;
    };
    const Case cases[] = {
        {"pasted by hand between scans", [](FakeDesktop& d) { d.delivery.onPasteRead(); }, 1},
        {"emptied by another program", [](FakeDesktop& d) { d.delivery.onClipboardTaken(); }, 1},
        {"changed without a word (the history's copy)", [](FakeDesktop& d) { d.standing = false; }, 1},
        {"held open elsewhere as the scan comes", [](FakeDesktop& d) { d.busyUntil = d.now + 100; }, 1},
        {"another program's before the offer was made again",
         [](FakeDesktop& d) { d.ownsClipboard = false; }, 0},
        {"held open past the retry time after the read",
         [](FakeDesktop& d) { d.busyUntil = d.now + 2 * ScanDelivery::OpenTimeoutMs; }, 0},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.deliver("A");
        // Rows with a renewal disturb things after it. The others disturb before the read, so the
        // renewal fails or is never made.
        if (c.renewed) {
            desktop.read();
            desktop.advance(ScanDelivery::OpenRetryMs);
            c.between(desktop);
        } else {
            c.between(desktop);
            desktop.read();
            // Twice the open timeout gives a blocked renewal time to run out.
            desktop.advance(2 * ScanDelivery::OpenTimeoutMs);
            EXPECT_FALSE(desktop.wakeAt) << c.name << ": a renewal given up leaves no timer";
        }
        EXPECT_EQ(desktop.renewed, c.renewed) << c.name;
        desktop.deliver("B");
        desktop.advance(400);
        desktop.read();
        EXPECT_EQ(desktop.placed, (std::vector<Text>{"A", "B"})) << c.name;
        // An empty filled list shows B was placed on its own rather than written into an old
        // offer.
        EXPECT_TRUE(desktop.filled.empty()) << c.name;
        EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "typed B"})) << c.name;
    }
}

// Scans that come within the retry period take the clipboard themselves, so the renewal happens
// once, after the last read. A typed scan in between touches neither.
TEST(ScanDelivery, AScanBeforeTheOfferIsMadeAgainTakesTheClipboardItself) {
    FakeDesktop desktop;
    desktop.deliver("A");
    desktop.read();
    desktop.deliver("B");  // within the retry period
    desktop.read();
    // From here on, scans send their characters as keys instead of a paste.
    desktop.delivery.setTyping(typingOf(OutputMode::Characters));
    desktop.delivery.deliver({"T", {vk::Enter}});  // typed: leaves the clipboard and the renewal alone
    EXPECT_EQ(desktop.placed, (std::vector<Text>{"A", "B"}));
    desktop.advance(ScanDelivery::OpenRetryMs);
    EXPECT_EQ(desktop.renewed, 1) << "once, after the last read";
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "typed B", "typed T"}));
}

// In character mode a whole scan goes in as one batch of down/up pairs, the code first and then
// the keys after it. It counts as typed once the whole batch is inserted.
TEST(ScanDelivery, ATypedScanLeavesTheClipboardAloneAndIsDoneOnceItsKeysAreIn) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(typingOf(OutputMode::Characters));
    desktop.delivery.deliver({"AB", {vk::Enter}});
    EXPECT_TRUE(desktop.placed.empty());
    ASSERT_EQ(desktop.sent.size(), 1u) << "one SendInput for the whole scan";
    // Each event is written as a key name with + for down and - for up; U65 and U66 are the code
    // points of A and B.
    EXPECT_EQ(describe(desktop.sent[0]), "U65+ U65- U66+ U66- Enter+ Enter-");
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed AB"});
    EXPECT_TRUE(desktop.nothingPending());
    // Fewer events inserted than sent, or a window that refuses: not typed.
    desktop.insertLimit = 3;
    desktop.delivery.deliver({"CD", {vk::Enter}});
    desktop.insertLimit = SIZE_MAX;
    desktop.verdict = TargetVerdict::Elevated;
    desktop.delivery.deliver({"EF", {vk::Enter}});
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed AB", "not typed CD: input refused", "not typed EF: elevated"}));
    // These failures leave takenOff at zero, whereas the same input failure after a paste offer
    // counts one.
    EXPECT_EQ(desktop.takenOff, 0);
}

// A typed scan still queues behind an unread paste, and its keys go out only after the read, so
// order holds across modes.
TEST(ScanDelivery, ATypedScanWaitsItsTurnBehindAPasteNotYetRead) {
    FakeDesktop desktop;
    desktop.deliver("PASTED");
    desktop.delivery.setTyping(typingOf(OutputMode::Characters));
    desktop.delivery.deliver({"TYPED", {}});
    EXPECT_EQ(desktop.sent.size(), 1u);
    desktop.read();
    ASSERT_EQ(desktop.sent.size(), 2u);
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed PASTED", "typed TYPED"}));
}

// While Z is unread the clipboard stays Z's, with A and B waiting as two in the queue. Each is
// placed only after the read before it, once each.
TEST(ScanDelivery, ScansForASlowTargetWaitAndGoInOrderOnceEach) {
    FakeDesktop desktop;
    desktop.deliver("Z");
    desktop.advance(400);
    desktop.deliver("A");
    desktop.advance(400);
    desktop.deliver("B");
    EXPECT_EQ(desktop.placed, std::vector<Text>{"Z"}) << "the clipboard is kept until Z is read";
    EXPECT_EQ(desktop.delivery.waiting(), 2u);
    desktop.advance(200);
    desktop.read();
    EXPECT_EQ(desktop.placed, (std::vector<Text>{"Z", "A"}));
    desktop.advance(1000);
    desktop.read();
    desktop.advance(1000);
    desktop.read();
    EXPECT_EQ(desktop.placed, (std::vector<Text>{"Z", "A", "B"}));
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed Z", "typed A", "typed B"}));
}

// A window that freezes on its Enter: the next scan's keys wait in its
// input, and it reads their paste only when it wakes, after the give-up.

TEST(ScanDelivery, AClipboardHeldBrieflyIsRetriedAndOneHeldTooLongGivesUp) {
    // Each row gives how long another program holds the clipboard and the outcome expected. A
    // short hold is outlasted by the retries, while one past the open timeout ends as busy.
    struct Case {
        uint64_t heldFor;
        Outcomes outcomes;
    };
    const Case cases[] = {
        {100, {"typed C"}},
        {ScanDelivery::OpenTimeoutMs - ScanDelivery::OpenRetryMs, {"typed C"}},
        {2000, {"not typed C: busy"}},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.busyUntil = desktop.now + c.heldFor;
        desktop.deliver("C");
        // Time advances by the hold, capped at the open timeout, so the outcome is checked when it
        // must already be known.
        desktop.advance(c.heldFor < ScanDelivery::OpenTimeoutMs ? c.heldFor : ScanDelivery::OpenTimeoutMs);
        if (!desktop.placed.empty()) desktop.read();
        EXPECT_EQ(desktop.outcomes, c.outcomes) << "held for " << c.heldFor;
        EXPECT_TRUE(desktop.nothingPending());
    }
}

// Each scan gets its own full timeout. SECOND's clock starts when FIRST is given up, so it fails
// one timeout later, and nothing stays scheduled.
TEST(ScanDelivery, AGiveUpOnTheClipboardLetsTheNextScanTryAfresh) {
    FakeDesktop desktop;
    desktop.busyUntil = desktop.now + 2000;
    desktop.deliver("FIRST");
    desktop.deliver("SECOND");
    desktop.advance(ScanDelivery::OpenTimeoutMs);
    EXPECT_EQ(desktop.outcomes, Outcomes{"not typed FIRST: busy"});
    desktop.advance(ScanDelivery::OpenTimeoutMs);
    EXPECT_EQ(desktop.outcomes.back(), "not typed SECOND: busy");
    EXPECT_FALSE(desktop.wakeAt);
}

// Each row sets one obstacle. A verdict stops the scan before anything is placed, and refused data
// fails at placing. Inserting none or only some of the paste's keys is reported as input refused,
// with takenOff counting one.
TEST(ScanDelivery, ScansThatCannotLandAreReportedWithTheirReason) {
    struct Case {
        const char* name;
        void (*arrange)(FakeDesktop&);
        std::string outcome;
        int takenOff;
    };
    // The program's own window is reported just like having no window at all.
    const Case cases[] = {
        {"no window", [](FakeDesktop& d) { d.verdict = TargetVerdict::NoTarget; }, "not typed S: no target", 0},
        {"own window", [](FakeDesktop& d) { d.verdict = TargetVerdict::OwnWindow; }, "not typed S: no target", 0},
        {"administrator", [](FakeDesktop& d) { d.verdict = TargetVerdict::Elevated; }, "not typed S: elevated", 0},
        {"data refused", [](FakeDesktop& d) { d.refuseData = true; }, "not typed S: refused data", 0},
        {"no event inserted", [](FakeDesktop& d) { d.insertLimit = 0; }, "not typed S: input refused", 1},
        {"some events inserted", [](FakeDesktop& d) { d.insertLimit = 3; }, "not typed S: input refused", 1},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        c.arrange(desktop);
        desktop.deliver("S");
        EXPECT_EQ(desktop.outcomes, Outcomes{c.outcome}) << c.name;
        EXPECT_EQ(desktop.takenOff, c.takenOff) << c.name;
        EXPECT_TRUE(desktop.nothingPending()) << c.name;
    }
}

// MaxWaiting counts scans behind the one in flight, so one plus MaxWaiting are accepted and the
// next is refused as queue full.
TEST(ScanDelivery, AtMostAHundredScansWait) {
    FakeDesktop desktop;
    desktop.deliver("in flight");
    for (std::size_t i = 0; i < ScanDelivery::MaxWaiting; ++i) desktop.deliver("waiting " + std::to_string(i));
    EXPECT_TRUE(desktop.outcomes.empty());
    desktop.deliver("one too many");
    EXPECT_EQ(desktop.outcomes, Outcomes{"not typed one too many: queue full"});
    desktop.read();
    desktop.deliver("room again");
    // The two outcomes are the refusal and the in-flight scan's typed one. The read frees one
    // slot, and room again takes it, so the queue is full again.
    EXPECT_EQ(desktop.outcomes.size(), 2u);
    EXPECT_EQ(desktop.delivery.waiting(), ScanDelivery::MaxWaiting);
}

}  // namespace
