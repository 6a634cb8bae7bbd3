// Scans sent in the shape of an "Output" template: text pasted or typed as
// the mode says, each paste of one scan awaited before the next goes on the
// clipboard, keys pressed with their modifiers, pauses on the timer.
#include "tests/native/DeliveryFakes.h"

namespace {

using namespace delivery_fakes;

TypingSettings shaped(OutputMode mode, std::string_view output, std::optional<uint32_t> keyDelayMs = std::nullopt) {
    TypingSettings typing = typingOf(mode, keyDelayMs);
    typing.output = parseOutputTemplate(output);
    return typing;
}

// The date's text goes in a paste of its own: it is offered only once the
// window has read the first, and the scan is typed once both are read.
TEST(ShapedOutput, EachPasteWaitsForTheReadOfTheOneBefore) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(shaped(OutputMode::Paste, "IN-{CODE}{TAB}{DATE:yyyy-MM-dd}{KEYS}"));
    desktop.deliver("0104012345678901|10ABC");
    EXPECT_EQ(desktop.placed, std::vector<Text>{"IN-0104012345678901|10ABC"});
    EXPECT_EQ(inputs(desktop), std::vector<std::string>{"Ctrl+ V+ Ctrl- V- Tab+ Tab-"});
    desktop.advance(5000);
    EXPECT_EQ(desktop.placed.size(), 1u) << "the first paste is not read yet";
    EXPECT_TRUE(desktop.outcomes.empty());
    EXPECT_EQ(desktop.read(), Text("IN-0104012345678901|10ABC"));
    EXPECT_EQ(desktop.placed, (std::vector<Text>{"IN-0104012345678901|10ABC", "date(yyyy-MM-dd)"}));
    EXPECT_EQ(inputs(desktop), (std::vector<std::string>{"Ctrl+ V+ Ctrl- V- Tab+ Tab-", "Ctrl+ V+ Ctrl- V- Enter+ Enter-"}));
    EXPECT_TRUE(desktop.outcomes.empty());
    EXPECT_EQ(desktop.read(), Text("date(yyyy-MM-dd)"));
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed 0104012345678901|10ABC"});
    EXPECT_TRUE(desktop.nothingPending());
}

// Whatever stops a scan between its pastes, what is left of it goes
// nowhere, and the scan behind it goes on.
TEST(ShapedOutput, AScanStoppedBetweenItsPastesTypesNothingMore) {
    struct Case {
        const char* name;
        std::function<void(FakeDesktop&)> meanwhile;
        const char* outcome;
        std::size_t inputs;  // what went of the stopped scan
    };
    const Case cases[] = {
        {"the first is never read", [](FakeDesktop& d) { d.advance(ScanDelivery::ReadTimeoutMs); }, "never read", 1},
        {"another window in front", [](FakeDesktop& d) { d.front = {0x200, 43}; d.advance(ScanDelivery::SlotCheckMs); },
         "window changed", 1},
        {"the clipboard is taken", [](FakeDesktop& d) { d.copyElsewhere(); }, "taken", 1},
        {"the first read got no data",
         [](FakeDesktop& d) {
             d.delivery.onPasteRead(false);
             d.advance(0);
         },
         "refused data", 1},
        {"the second cannot be placed",
         [](FakeDesktop& d) {
             d.busyUntil = d.now + 1000;
             d.read();
             d.advance(ScanDelivery::OpenTimeoutMs + ScanDelivery::OpenRetryMs);
         },
         "busy", 1},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.delivery.setTyping(shaped(OutputMode::Paste, "{CODE}{ENTER}DONE{TAB}"));
        desktop.deliver("A1");
        ASSERT_EQ(desktop.sent.size(), 1u) << c.name;
        c.meanwhile(desktop);
        EXPECT_EQ(desktop.outcomes, Outcomes{std::string("not typed A1: ") + c.outcome}) << c.name;
        EXPECT_EQ(desktop.sent.size(), c.inputs) << c.name;
        EXPECT_EQ(std::count(desktop.placed.begin(), desktop.placed.end(), "DONE"), 0) << c.name;
        // The window in front now takes the next scan whole.
        desktop.front = {0x200, 43};
        desktop.reader = 43;
        desktop.busyUntil = 0;
        desktop.deliver("B2");
        desktop.advance(ScanDelivery::SlotCheckMs);
        EXPECT_EQ(desktop.read(), Text("B2")) << c.name;
        EXPECT_EQ(desktop.read(), Text("DONE")) << c.name;
        EXPECT_EQ(desktop.outcomes.back(), "typed B2") << c.name;
    }
}

// The user copies something during a pause after the first paste was
// read: the copy stays on the clipboard, and the scan is not typed.  A copy
// before the scan's first paste is one the scan comes after, as any scan
// that arrives after a copy: it is typed.
TEST(ShapedOutput, ACopyBetweenTwoPastesStaysAndStopsTheScan) {
    const struct {
        const char* output;
        std::vector<Text> placed;
        const char* outcome;
    } cases[] = {
        {"{CODE}{DELAY:500}DONE", {"A"}, "not typed A: taken"},
        {"{DELAY:500}{CODE}", {"A"}, "typed A"},
    };
    for (const auto& c : cases) {
        FakeDesktop desktop;
        desktop.delivery.setTyping(shaped(OutputMode::Paste, c.output));
        desktop.deliver("A");
        if (!desktop.placed.empty()) desktop.read();
        desktop.advance(100);
        desktop.copyElsewhere();
        desktop.advance(1000);
        if (desktop.delivery.pasteUnread()) desktop.read();
        EXPECT_EQ(desktop.outcomes, Outcomes{c.outcome}) << c.output;
        EXPECT_EQ(desktop.placed, c.placed) << c.output;
        EXPECT_EQ(desktop.sent.size(), 1u) << c.output;
    }
}

// A paste not read in its 10 seconds fails its scan then, whatever the
// template holds after it, and nothing after it is typed; the timer wakes
// only for what is due meanwhile.
TEST(ShapedOutput, AnUnreadPasteFailsItsScanInTenSecondsWhateverFollows) {
    for (const char* output : {"{CODE}{TAB}{CODE}", "{CODE}{DELAY:10000}{ENTER}", "{CODE}{DELAY:10000}{DELAY:5000}{CODE}",
                               "{CODE}{DELAY:9000}", "{CODE}{DELAY:10000}{DELAY:1000}"}) {
        FakeDesktop desktop;
        desktop.delivery.setTyping(shaped(OutputMode::Paste, output));
        desktop.deliver("A");
        desktop.advance(ScanDelivery::ReadTimeoutMs - 1);
        EXPECT_TRUE(desktop.outcomes.empty()) << output;
        desktop.advance(1);
        EXPECT_EQ(desktop.outcomes, Outcomes{"not typed A: never read"}) << output;
        desktop.advance(ScanDelivery::ReadTimeoutMs);
        EXPECT_EQ(desktop.sent.size(), 1u) << output;
        EXPECT_EQ(desktop.placed.size(), 1u) << output;
        EXPECT_LT(desktop.timersRun, 400) << output;
    }
}

// While a template's paste waits for its read, the scans behind it lose
// their time as behind any paste: a hung window fails them all in 10 s.
TEST(ShapedOutput, TheScansBehindAnUnreadPasteKeepTheirTenSeconds) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(shaped(OutputMode::Paste, "{CODE}{TAB}{CODE}"));
    desktop.deliver("A");
    desktop.deliver("B");
    desktop.advance(ScanDelivery::ReadTimeoutMs);
    EXPECT_EQ(desktop.outcomes, (Outcomes{"not typed A: never read", "not typed B: never read"}));
}

// Keys with modifiers are pressed and let go in the same input as the
// paste before them; the user's own held keys are restored after.
TEST(ShapedOutput, KeysWithModifiersAreLetGoAfterThem) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(shaped(OutputMode::Paste, "{CODE}{CTRL+S}{F5}{SHIFT+TAB 2}"));
    desktop.deliver("X");
    EXPECT_EQ(inputs(desktop), std::vector<std::string>{"Ctrl+ V+ Ctrl- V- LCtrl+ S+ S- LCtrl- VK116+ VK116- "
                                                        "LShift+ Tab+ Tab- LShift- LShift+ Tab+ Tab- LShift-"});
    EXPECT_EQ(desktop.read(), Text("X"));
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed X"});
}

// A pause holds the rest of the scan, and the scans behind it, on the
// timer: nothing waits in a loop, and the waiting scans keep their time.
TEST(ShapedOutput, APauseHoldsTheRestOnTheTimer) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(shaped(OutputMode::Characters, "{CODE}{DELAY:500}{ENTER}{DELAY:10000}"));
    desktop.deliver("A");
    desktop.deliver("B");
    EXPECT_EQ(inputs(desktop), std::vector<std::string>{"U65+ U65-"});
    desktop.advance(499);
    EXPECT_EQ(desktop.sent.size(), 1u);
    ASSERT_TRUE(desktop.wakeAt.has_value());
    EXPECT_EQ(*desktop.wakeAt, desktop.now + 1) << "asleep until then";
    desktop.advance(1);
    EXPECT_EQ(inputs(desktop), (std::vector<std::string>{"U65+ U65-", "Enter+ Enter-"}));
    desktop.advance(9999);
    EXPECT_TRUE(desktop.outcomes.empty()) << "the last pause is the scan's too";
    desktop.advance(1);
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed A"});
    EXPECT_EQ(desktop.sent.size(), 3u) << "B had its turn, with its own time";
    desktop.advance(10500);
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "typed B"}));
}

// Typed as characters or as keys of the layout, the template's text goes
// with its keys in one input when nothing paces it.
TEST(ShapedOutput, TypedTextAndKeysGoInOneInput) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(shaped(OutputMode::Keys, "a{CODE}{HOME}"));
    desktop.deliver("1");
    EXPECT_EQ(inputs(desktop), std::vector<std::string>{"A+ A- 1+ 1- VK36*+ VK36*-"});
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed 1"});
    EXPECT_TRUE(desktop.placed.empty());
}

// A template that cannot be read sends nothing, in any shape: every scan
// fails and says why.
TEST(ShapedOutput, ATemplateThatCannotBeReadFailsEveryScan) {
    for (const char* output : {"{CODE", "{TAB}", "{CODE}{F25}"}) {
        FakeDesktop desktop;
        desktop.delivery.setTyping(shaped(OutputMode::Paste, output));
        desktop.deliver("A");
        desktop.deliver("B");
        EXPECT_EQ(desktop.outcomes, (Outcomes{"not typed A: output wrong", "not typed B: output wrong"})) << output;
        EXPECT_TRUE(desktop.sent.empty() && desktop.placed.empty()) << output;
    }
}

}  // namespace
