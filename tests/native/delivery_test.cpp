// The scan path's delivery rules: the events of one scan, the decision about
// the window in front, and the queue of scans waiting for the clipboard,
// run against a fake desktop and a fake clock.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/KeySequence.h"
#include "output/ScanDelivery.h"
#include "output/TargetCheck.h"

namespace {

std::string nameOf(uint8_t key) {
    static const std::map<uint8_t, std::string> names = {
        {vk::Control, "Ctrl"},   {vk::V, "V"},        {vk::Enter, "Enter"},   {vk::Tab, "Tab"},
        {vk::LeftShift, "LShift"}, {vk::RightShift, "RShift"}, {vk::LeftControl, "LCtrl"},
        {vk::RightControl, "RCtrl"}, {vk::LeftAlt, "LAlt"}, {vk::RightAlt, "RAlt"},
        {vk::LeftWin, "LWin"},   {vk::RightWin, "RWin"}, {vk::Mask, "Mask"}};
    return names.at(key);
}

// "Ctrl+ V+ Ctrl- V-": + down, - up, * on an extended key.
std::string describe(const std::vector<KeyEvent>& events) {
    std::string text;
    for (const KeyEvent& e : events) {
        if (!text.empty()) text += ' ';
        if (e.unicode)
            text += "U" + std::to_string(e.scanCode) + (e.up ? "-" : "+");
        else
            text += nameOf(e.vk) + (e.extended ? "*" : "") + (e.up ? "-" : "+");
    }
    return text;
}

uint16_t fakeScanCode(uint8_t key) { return static_cast<uint16_t>(0x100 + key); }

TEST(PasteSequence, ReleasesHeldModifiersAroundTodaysEventsAndPressesThemAgain) {
    struct Case {
        const char* name;
        HeldModifiers held;
        std::vector<uint8_t> after;
        std::string events;
    };
    const Case cases[] = {
        {"nothing held, Enter", 0, {vk::Enter}, "Ctrl+ V+ Ctrl- V- Enter+ Enter-"},
        {"nothing held, two Tabs", 0, {vk::Tab, vk::Tab}, "Ctrl+ V+ Ctrl- V- Tab+ Tab- Tab+ Tab-"},
        {"nothing held, no key after", 0, {}, "Ctrl+ V+ Ctrl- V-"},
        {"left Shift", modifierBit(vk::LeftShift), {vk::Enter},
         "LShift- Ctrl+ V+ Ctrl- V- Enter+ Enter- LShift+"},
        {"right Ctrl is extended", modifierBit(vk::RightControl), {vk::Enter},
         "RCtrl*- Ctrl+ V+ Ctrl- V- Enter+ Enter- RCtrl*+"},
        {"Shift and Ctrl", modifierBit(vk::RightShift) | modifierBit(vk::LeftControl), {vk::Tab},
         "RShift- LCtrl- Ctrl+ V+ Ctrl- V- Tab+ Tab- RShift+ LCtrl+"},
        // A lone Alt or Windows key release would open the menu bar or Start.
        {"left Alt is masked", modifierBit(vk::LeftAlt), {vk::Enter},
         "Mask+ Mask- LAlt- Ctrl+ V+ Ctrl- V- Enter+ Enter- LAlt+"},
        {"Windows key is masked", modifierBit(vk::LeftWin), {},
         "Mask+ Mask- LWin*- Ctrl+ V+ Ctrl- V- LWin*+"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(pasteSequence(c.held, c.after, fakeScanCode)), c.events) << c.name;
}

TEST(TypingSequence, TypesEachUtf16UnitInPlaceOfThePasteChord) {
    struct Case {
        const char* name;
        HeldModifiers held;
        std::u16string code;
        std::vector<uint8_t> after;
        std::string events;
    };
    const Case cases[] = {
        {"digits, Enter", 0, u"12", {vk::Enter}, "U49+ U49- U50+ U50- Enter+ Enter-"},
        {"Chinese and a control character", 0, u"条\x1D", {vk::Tab}, "U26465+ U26465- U29+ U29- Tab+ Tab-"},
        {"a pair of surrogates goes unit by unit", 0, u"\U0001F600", {}, "U55357+ U55357- U56832+ U56832-"},
        {"empty code", 0, u"", {vk::Enter}, "Enter+ Enter-"},
        {"held Shift and Alt", modifierBit(vk::LeftShift) | modifierBit(vk::LeftAlt), u"a", {vk::Enter},
         "Mask+ Mask- LShift- LAlt- U97+ U97- Enter+ Enter- LShift+ LAlt+"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(typingSequence(c.held, c.code, c.after, fakeScanCode)), c.events) << c.name;
}

TEST(PasteSequence, EveryEventCarriesItsKeysScanCode) {
    for (const KeyEvent& e : pasteSequence(modifierBit(vk::RightAlt), {vk::Enter}, fakeScanCode))
        EXPECT_EQ(e.scanCode, fakeScanCode(e.vk)) << nameOf(e.vk);
}

class FakeProcesses final : public ProcessQueries {
public:
    Foreground front{0x100, 42};
    std::map<uint32_t, std::optional<uint32_t>> levels{{7, 0x2000}, {42, 0x2000}};
    int integrityQueries = 0;

    uint32_t ownProcessId() override { return 7; }
    std::optional<uint32_t> integrityLevel(uint32_t processId) override {
        ++integrityQueries;
        return levels[processId];
    }
};

TEST(TargetCheck, DecidesByForegroundProcessAndIntegrity) {
    struct Case {
        const char* name;
        Foreground front;
        std::optional<uint32_t> own, target;
        TargetVerdict verdict;
    };
    const Case cases[] = {
        {"no window in front", {0, 0}, 0x2000, 0x2000, TargetVerdict::NoTarget},
        {"a window of the program's own", {0x100, 7}, 0x2000, 0x2000, TargetVerdict::OwnWindow},
        {"same level", {0x100, 42}, 0x2000, 0x2000, TargetVerdict::Typeable},
        {"lower level", {0x100, 42}, 0x2000, 0x1000, TargetVerdict::Typeable},
        {"administrator in front", {0x100, 42}, 0x2000, 0x3000, TargetVerdict::Elevated},
        {"system in front", {0x100, 42}, 0x3000, 0x4000, TargetVerdict::Elevated},
        {"target's level unknown: types", {0x100, 42}, 0x2000, std::nullopt, TargetVerdict::Typeable},
        {"own level unknown: types", {0x100, 42}, std::nullopt, 0x3000, TargetVerdict::Typeable},
    };
    for (const Case& c : cases) {
        FakeProcesses processes;
        processes.front = c.front;
        processes.levels = {{7, c.own}, {42, c.target}};
        TargetCheck check(processes);
        EXPECT_EQ(check.check(c.front), c.verdict) << c.name;
    }
}

TEST(TargetCheck, AsksOncePerForegroundWindowAndProcess) {
    FakeProcesses processes;
    TargetCheck check(processes);
    check.check(processes.front);
    const int first = processes.integrityQueries;
    EXPECT_EQ(first, 2);  // own level, target level
    check.check(processes.front);
    EXPECT_EQ(processes.integrityQueries, first) << "same window: cached";
    check.check({0x200, 42});
    EXPECT_EQ(processes.integrityQueries, first + 1) << "another window";
    processes.levels[43] = 0x3000;
    EXPECT_EQ(check.check({0x200, 43}), TargetVerdict::Elevated) << "the handle reused by another process";
    EXPECT_EQ(processes.integrityQueries, first + 2);
}

// The clipboard, the keyboard and the timers of a desktop, on a fake clock.
class FakeDesktop final : public DeliveryDesktop, public DeliveryOutcomes {
public:
    uint64_t now = 1000;
    TargetVerdict verdict = TargetVerdict::Typeable;
    uint64_t busyUntil = 0;  // another program holds the clipboard until then
    bool refuseData = false;
    std::size_t insertLimit = SIZE_MAX;
    std::vector<Text> placed;  // every offer made for a scan, in order
    std::vector<Text> filled;  // scans put behind an offer that stood
    int renewed = 0;
    bool standing = false;       // the renewed offer is on the clipboard, untouched since
    bool ownsClipboard = true;   // no other program has put anything there since
    Text offered;                // what a read of the offer renders
    int takenOff = 0;
    std::vector<std::string> outcomes;
    std::optional<uint64_t> wakeAt;
    bool resumeQueued = false;
    ScanDelivery delivery{*this, *this};

    // The desk: the window in front, the windows that exist, and who opens
    // the clipboard to read it.
    Foreground front{0x100, 42};
    std::set<uintptr_t> windows{0x100, 0x200};
    std::optional<uint32_t> reader = 42;
    uint32_t focusProcess = 0;
    std::vector<std::pair<uintptr_t, uint64_t>> asked;  // askWhenAnswers
    bool placeholder = false;                           // the offer renders nothing now

    uint64_t nowMs() override { return now; }
    Foreground foreground() override { return front; }
    bool windowExists(uintptr_t window) override { return windows.count(window) != 0; }
    TargetVerdict checkTarget(const Foreground&) override { return verdict; }
    Placement placeOnClipboard(const Text& code, bool offerStands) override {
        if (now < busyUntil) return Placement::Busy;
        if (refuseData) return Placement::Failed;
        if (offerStands && standing) {
            filled.push_back(code);
        } else {
            placed.push_back(code);
            standing = false;
            ownsClipboard = true;
        }
        offered = code;
        placeholder = false;
        return Placement::Placed;
    }
    Placement renewOffer() override {
        if (now < busyUntil) return Placement::Busy;
        if (!ownsClipboard) return Placement::Failed;
        ++renewed;
        standing = true;
        return Placement::Placed;
    }
    void takeOffClipboard() override { ++takenOff; }
    bool leavePlaceholder() override {
        if (!ownsClipboard) return false;
        placeholder = true;
        return true;
    }
    void askWhenAnswers(uintptr_t window, uint64_t serial) override { asked.emplace_back(window, serial); }
    std::optional<uint32_t> clipboardReader() override { return reader; }
    uint32_t focusProcessOf(const Foreground&) override { return focusProcess; }
    HeldModifiers heldModifiers() override { return 0; }
    uint16_t scanCodeOf(uint8_t key) override { return key; }
    std::u16string utf16Of(const Text& code) override { return std::u16string(code.begin(), code.end()); }
    std::vector<std::vector<KeyEvent>> sent;
    std::size_t sendInput(const std::vector<KeyEvent>& events) override {
        sent.push_back(events);
        return std::min(events.size(), insertLimit);
    }
    void wakeAfter(uint32_t ms) override {
        wakeAt = ms ? std::optional<uint64_t>(now + ms) : std::nullopt;
    }
    void wakeSoon() override { resumeQueued = true; }
    void typed(const ScanJob& job) override { outcomes.push_back("typed " + job.code); }
    void notTyped(const ScanJob& job, NotTyped why) override {
        const Text& code = job.code;
        static const char* const reasons[] = {"no target", "elevated", "busy",      "refused data",
                                              "input refused", "never read", "taken", "queue full",
                                              "empty",     "too long", "no memory", "window changed"};
        outcomes.push_back("not typed " + code + ": " + reasons[static_cast<int>(why)]);
    }

    void deliver(const Text& code) { delivery.deliver({code, {vk::Enter}}); }
    // Runs the posted resume and every timer due on the way.
    void advance(uint64_t ms) {
        const uint64_t until = now + ms;
        for (;;) {
            if (resumeQueued) {
                resumeQueued = false;
                delivery.onResume();
            } else if (wakeAt && *wakeAt <= until) {
                now = std::max(now, *wakeAt);
                wakeAt.reset();
                delivery.onTimer();
            } else {
                break;
            }
        }
        now = until;
    }
    // The target pastes: it reads the offer, if the offer answers it.
    // What it got: the code placed last, or nothing.
    std::optional<Text> read() {
        if (!delivery.readerCounts()) return std::nullopt;
        const Text got = placeholder ? Text() : offered;
        placeholder = false;
        delivery.onPasteRead();
        advance(0);
        return got;
    }
    // Another program, or the history, puts a copy on the clipboard.
    void copyElsewhere() {
        ownsClipboard = false;
        standing = false;
        placeholder = false;
        delivery.onClipboardTaken();
    }
};

using Outcomes = std::vector<std::string>;

TEST(ScanDelivery, AScanIsOfferedTypedAndDoneWhenTheTargetReadsIt) {
    FakeDesktop desktop;
    desktop.deliver("Z");
    EXPECT_EQ(desktop.placed, std::vector<Text>{"Z"});
    EXPECT_TRUE(desktop.outcomes.empty()) << "typed only once the paste is read";
    desktop.read();
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed Z"});
    EXPECT_TRUE(desktop.delivery.idle());
    desktop.advance(ScanDelivery::OpenRetryMs);
    EXPECT_EQ(desktop.renewed, 1) << "offered again once the target has closed the clipboard";
    EXPECT_FALSE(desktop.wakeAt) << "idle, no timer runs";
}

TEST(ScanDelivery, TheNextScanGoesBehindTheOfferMadeAgainAfterTheLastRead) {
    FakeDesktop desktop;
    desktop.deliver("A");
    desktop.read();
    desktop.advance(300);
    desktop.deliver("B");
    EXPECT_EQ(desktop.placed, std::vector<Text>{"A"});
    EXPECT_EQ(desktop.filled, std::vector<Text>{"B"});
    EXPECT_EQ(desktop.sent.size(), 2u);
    desktop.read();
    desktop.advance(300);
    desktop.deliver("C");
    EXPECT_EQ(desktop.filled, (std::vector<Text>{"B", "C"}));
    EXPECT_EQ(desktop.renewed, 2);
    desktop.read();
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "typed B", "typed C"}));
}

// Whatever happened to the clipboard since the last read, the next scan's
// paste renders its own code: an offer that may no longer stand is made anew.
TEST(ScanDelivery, AnOfferThatMayNoLongerStandIsMadeAfresh) {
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
        if (c.renewed) {
            desktop.read();
            desktop.advance(ScanDelivery::OpenRetryMs);
            c.between(desktop);
        } else {
            c.between(desktop);
            desktop.read();
            desktop.advance(2 * ScanDelivery::OpenTimeoutMs);
            EXPECT_FALSE(desktop.wakeAt) << c.name << ": a renewal given up leaves no timer";
        }
        EXPECT_EQ(desktop.renewed, c.renewed) << c.name;
        desktop.deliver("B");
        desktop.advance(400);
        desktop.read();
        EXPECT_EQ(desktop.placed, (std::vector<Text>{"A", "B"})) << c.name;
        EXPECT_TRUE(desktop.filled.empty()) << c.name;
        EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "typed B"})) << c.name;
    }
}

TEST(ScanDelivery, AScanBeforeTheOfferIsMadeAgainTakesTheClipboardItself) {
    FakeDesktop desktop;
    desktop.deliver("A");
    desktop.read();
    desktop.deliver("B");  // within the retry period
    desktop.read();
    desktop.delivery.deliver({"T", {vk::Enter}, true});  // typed: leaves the clipboard and the renewal alone
    EXPECT_EQ(desktop.placed, (std::vector<Text>{"A", "B"}));
    desktop.advance(ScanDelivery::OpenRetryMs);
    EXPECT_EQ(desktop.renewed, 1) << "once, after the last read";
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "typed B", "typed T"}));
}

TEST(ScanDelivery, ATypedScanLeavesTheClipboardAloneAndIsDoneOnceItsKeysAreIn) {
    FakeDesktop desktop;
    desktop.delivery.deliver({"AB", {vk::Enter}, true});
    EXPECT_TRUE(desktop.placed.empty());
    ASSERT_EQ(desktop.sent.size(), 1u) << "one SendInput for the whole scan";
    EXPECT_EQ(describe(desktop.sent[0]), "U65+ U65- U66+ U66- Enter+ Enter-");
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed AB"});
    EXPECT_TRUE(desktop.delivery.idle());
    // Fewer events inserted than sent, or a window that refuses: not typed.
    desktop.insertLimit = 3;
    desktop.delivery.deliver({"CD", {vk::Enter}, true});
    desktop.insertLimit = SIZE_MAX;
    desktop.verdict = TargetVerdict::Elevated;
    desktop.delivery.deliver({"EF", {vk::Enter}, true});
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed AB", "not typed CD: input refused", "not typed EF: elevated"}));
    EXPECT_EQ(desktop.takenOff, 0);
}

TEST(ScanDelivery, ATypedScanWaitsItsTurnBehindAPasteNotYetRead) {
    FakeDesktop desktop;
    desktop.deliver("PASTED");
    desktop.delivery.deliver({"TYPED", {}, true});
    EXPECT_EQ(desktop.sent.size(), 1u);
    desktop.read();
    ASSERT_EQ(desktop.sent.size(), 2u);
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed PASTED", "typed TYPED"}));
}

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
        {"nothing happens", [](FakeDesktop&) {}, "not typed B: never read", "not typed C: never read", 1},
        // Its focus on a button: the keys are taken, and nothing reads.
        {"the window answers again without reading",
         [](FakeDesktop& d) { d.delivery.onTargetAnswered(d.asked.back().second); }, "not typed B: never read",
         "not typed C: never read", 2},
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
// is not typed; its keys may still paste the copy, so the slot stays taken
// until the window answers again.
TEST(ScanDelivery, TheUsersCopyDuringAPendingPasteStaysAndTheScanIsNotTyped) {
    FakeDesktop desktop;
    desktop.deliver("A");
    desktop.deliver("B");
    desktop.copyElsewhere();
    EXPECT_EQ(desktop.outcomes, Outcomes{"not typed A: taken"});
    EXPECT_FALSE(desktop.placeholder);
    EXPECT_EQ(desktop.takenOff, 0) << "the copy is not wiped";
    ASSERT_EQ(desktop.asked.size(), 1u);
    desktop.advance(5000);
    EXPECT_EQ(desktop.placed, std::vector<Text>{"A"}) << "B waits while A's keys may still paste";
    desktop.delivery.onTargetAnswered(desktop.asked[0].second);
    desktop.advance(ScanDelivery::AnswerGraceMs - 1);
    EXPECT_EQ(desktop.placed.size(), 1u);
    desktop.advance(1);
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

TEST(ScanDelivery, AClipboardHeldBrieflyIsRetriedAndOneHeldTooLongGivesUp) {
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
        desktop.advance(c.heldFor < ScanDelivery::OpenTimeoutMs ? c.heldFor : ScanDelivery::OpenTimeoutMs);
        if (!desktop.placed.empty()) desktop.read();
        EXPECT_EQ(desktop.outcomes, c.outcomes) << "held for " << c.heldFor;
        EXPECT_TRUE(desktop.delivery.idle());
    }
}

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

TEST(ScanDelivery, ScansThatCannotLandAreReportedWithTheirReason) {
    struct Case {
        const char* name;
        void (*arrange)(FakeDesktop&);
        std::string outcome;
        int takenOff;
    };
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
        EXPECT_TRUE(desktop.delivery.idle()) << c.name;
    }
}

TEST(ScanDelivery, AtMostAHundredScansWait) {
    FakeDesktop desktop;
    desktop.deliver("in flight");
    for (std::size_t i = 0; i < ScanDelivery::MaxWaiting; ++i) desktop.deliver("waiting " + std::to_string(i));
    EXPECT_TRUE(desktop.outcomes.empty());
    desktop.deliver("one too many");
    EXPECT_EQ(desktop.outcomes, Outcomes{"not typed one too many: queue full"});
    desktop.read();
    desktop.deliver("room again");
    EXPECT_EQ(desktop.outcomes.size(), 2u);
    EXPECT_EQ(desktop.delivery.waiting(), ScanDelivery::MaxWaiting);
}

}  // namespace
