// Scans typed at a pace, and the windows of remote desktops and virtual
// machines: a stroke at a time on the timer, stopped by another window in
// front, and nobody's time spent meanwhile.
#include "tests/native/DeliveryFakes.h"

namespace {

using namespace delivery_fakes;

TEST(PacedTyping, EachKeyComesAfterThePaceAndTheScanIsDoneWithTheLast) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(typingOf(OutputMode::Keys, 30));
    desktop.deliver("Ab");
    EXPECT_EQ(inputs(desktop), std::vector<std::string>{"LShift+ A+ A- LShift-"}) << "the first at once";
    desktop.advance(29);
    EXPECT_EQ(desktop.sent.size(), 1u);
    desktop.advance(1);
    EXPECT_EQ(desktop.sent.size(), 2u);
    EXPECT_TRUE(desktop.outcomes.empty()) << "done only with its Enter";
    desktop.advance(30);
    EXPECT_EQ(inputs(desktop), (std::vector<std::string>{"LShift+ A+ A- LShift-", "B+ B-", "Enter+ Enter-"}));
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed Ab"});
    EXPECT_TRUE(desktop.placed.empty());
}

// The user clicks into another window while a code is typed: the rest is
// not typed, there or anywhere, and the user is told.
TEST(PacedTyping, AnotherWindowInFrontStopsTheScanAtOnce) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(typingOf(OutputMode::Characters, 50));
    desktop.deliver("ABC");
    desktop.advance(50);
    ASSERT_EQ(desktop.sent.size(), 2u);
    desktop.front = {0x200, 43};
    desktop.advance(500);
    EXPECT_EQ(desktop.sent.size(), 2u) << "nothing more, in no window";
    EXPECT_EQ(desktop.outcomes, Outcomes{"not typed ABC: window changed"});
    desktop.deliver("NEXT");
    desktop.advance(50 * 5);
    EXPECT_EQ(desktop.outcomes, (Outcomes{"not typed ABC: window changed", "typed NEXT"}));
}

// A remote desktop without clipboard sharing pastes its own clipboard:
// its window is typed into by default, key by key, at 10 ms.
TEST(PacedTyping, RemoteWindowsAreTypedAsKeysUnlessThePasteModeIsChosen) {
    struct Case {
        const char* name;
        TypingSettings typing;
        const char* program;
        bool pasted;
        uint64_t pace;
    };
    const Case cases[] = {
        {"Remote Desktop", typingOf(OutputMode::Auto), "MSTSC.EXE", false, RemoteKeyDelayMs},
        {"a VNC viewer, KeyDelay given", typingOf(OutputMode::Auto, 25), "vncviewer.exe", false, 25},
        {"a program TypeInto names", typingOf(OutputMode::Auto, std::nullopt, {"MyRdp.exe"}), "myrdp.exe", false, RemoteKeyDelayMs},
        {"an ordinary window", typingOf(OutputMode::Auto), "notepad.exe", true, 0},
        {"Mode=paste", typingOf(OutputMode::Paste), "mstsc.exe", true, 0},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.program = c.program;
        desktop.delivery.setTyping(c.typing);
        desktop.deliver("a1");
        EXPECT_EQ(desktop.placed.size(), c.pasted ? 1u : 0u) << c.name;
        if (c.pasted) continue;
        EXPECT_EQ(inputs(desktop), std::vector<std::string>{"A+ A-"}) << c.name;
        desktop.advance(c.pace - 1);
        EXPECT_EQ(desktop.sent.size(), 1u) << c.name;
        desktop.advance(2 * c.pace + 1);
        EXPECT_EQ(inputs(desktop), (std::vector<std::string>{"A+ A-", "1+ 1-", "Enter+ Enter-"})) << c.name;
        EXPECT_EQ(desktop.outcomes, Outcomes{"typed a1"}) << c.name;
    }
}

// Pasted at a pace: Enter follows the paste after KeyDelay, and the scan is
// done once both its Enter went and its paste was read, in either order.
TEST(PacedTyping, APasteIsFollowedByItsKeysAtThePace) {
    for (const bool readFirst : {true, false}) {
        FakeDesktop desktop;
        desktop.delivery.setTyping(typingOf(OutputMode::Paste, 40));
        desktop.deliver("P");
        EXPECT_EQ(inputs(desktop), std::vector<std::string>{"Ctrl+ V+ Ctrl- V-"});
        if (readFirst) {
            EXPECT_EQ(desktop.read(), Text("P"));
        }
        EXPECT_TRUE(desktop.outcomes.empty());
        desktop.advance(40);
        EXPECT_EQ(inputs(desktop), (std::vector<std::string>{"Ctrl+ V+ Ctrl- V-", "Enter+ Enter-"}));
        if (!readFirst) {
            EXPECT_TRUE(desktop.outcomes.empty()) << "the paste is still to be read";
            EXPECT_EQ(desktop.read(), Text("P"));
        }
        EXPECT_EQ(desktop.outcomes, Outcomes{"typed P"}) << readFirst;
    }
}

// Many Enters at a slow pace after a paste: all are pressed, and the paste
// has its 10 s from the last of them.
TEST(PacedTyping, APastesKeysArePressedWholeAndItsReadWaitsForThem) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(typingOf(OutputMode::Paste, 1000));
    desktop.delivery.deliver({"A", std::vector<uint8_t>(12, vk::Enter)});
    desktop.advance(12 * 1000);
    EXPECT_EQ(desktop.sent.size(), 13u);
    desktop.advance(9000);
    EXPECT_TRUE(desktop.outcomes.empty());
    EXPECT_EQ(desktop.read(), Text("A"));
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed A"});
}

// A long code at a slow pace takes longer than a scan's 10 s: it is typed
// whole, and the scan behind it waits its turn without losing its time.
TEST(PacedTyping, ALongCodeIsTypedWholeAndTheScansBehindItKeepTheirTime) {
    FakeDesktop desktop;
    desktop.delivery.setTyping(typingOf(OutputMode::Characters, 1000));
    const Text longCode(20, 'L');
    desktop.deliver(longCode);
    desktop.deliver("NEXT");
    desktop.advance(21 * 1000);
    EXPECT_EQ(desktop.outcomes, Outcomes{"typed " + longCode});
    desktop.advance(5 * 1000);
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed " + longCode, "typed NEXT"}));
}

TEST(TypingSettings, KeyDelayIsANumberOfMillisecondsUpToASecond) {
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"", std::nullopt},   {"abc", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt},
        {"0", 0},             {" 20 ", 20},          {"007", 7},           {"1000", 1000},
        {"5000", MaxKeyDelayMs}, {"99999999999", MaxKeyDelayMs},
    };
    for (const auto& [value, delay] : cases) EXPECT_EQ(keyDelaySetting(value), delay) << value;
    EXPECT_EQ(programNamesSetting(" a.exe,,B.EXE ,"), (std::vector<Text>{"a.exe", "B.EXE"}));
    EXPECT_TRUE(typedInto("VirtualBoxVM.exe", {}));
    EXPECT_FALSE(typedInto("VirtualBox.exe", {}));
    EXPECT_TRUE(typedInto("b.exe", {"a.exe", "B.EXE"}));
}

// A remote client that reads the PC's clipboard whenever it changes reads
// the offer still standing while its scan is typed: that offer is spent,
// and the next scan pasted elsewhere puts its own code on the clipboard.
TEST(PacedTyping, AReadOfTheStandingOfferWhileTypingSpendsIt) {
    FakeDesktop desktop;
    desktop.deliver("A");
    EXPECT_EQ(desktop.read(), Text("A"));
    desktop.advance(ScanDelivery::OpenRetryMs);
    ASSERT_EQ(desktop.renewed, 1);
    desktop.program = "AnyDesk.exe";
    desktop.deliver("k1");
    EXPECT_EQ(desktop.read(), Text("A")) << "the client's own read";
    desktop.advance(100);
    desktop.program = "EXCEL.EXE";
    desktop.deliver("C");
    EXPECT_EQ(desktop.placed.back(), "C");
    EXPECT_TRUE(desktop.filled.empty());
    EXPECT_EQ(desktop.read(), Text("C"));
    EXPECT_EQ(desktop.outcomes, (Outcomes{"typed A", "typed k1", "typed C"}));
}

// A stroke that fails ends its scan alone: a paste whose keys never went
// takes its code off the clipboard, no later stroke goes, and the next scan
// is typed.
TEST(PacedTyping, AStrokeThatFailsEndsItsScanAlone) {
    struct Case {
        const char* name;
        OutputMode mode;
        std::size_t failingSend;  // counted from 0
        bool noMemory;
        const char* outcome;
        int takenOff;
    };
    const Case cases[] = {
        {"the paste refused", OutputMode::Paste, 0, false, "not typed AB: input refused", 1},
        {"Enter refused after the paste", OutputMode::Paste, 1, false, "not typed AB: input refused", 0},
        {"no memory for the second key", OutputMode::Keys, 1, true, "not typed AB: no memory", 0},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.delivery.setTyping(typingOf(c.mode, 20));
        if (c.noMemory) desktop.throwAtSend = c.failingSend;
        if (!c.noMemory && c.failingSend == 0) desktop.insertLimit = 0;
        desktop.deliver("AB");
        if (!c.noMemory && c.failingSend == 1) desktop.insertLimit = 0;
        desktop.advance(100);
        EXPECT_EQ(desktop.outcomes.front(), c.outcome) << c.name;
        EXPECT_EQ(desktop.takenOff, c.takenOff) << c.name;
        const std::size_t sends = desktop.sent.size();
        desktop.advance(500);
        EXPECT_EQ(desktop.sent.size(), sends) << c.name << ": a stroke went after the failure";
        desktop.insertLimit = SIZE_MAX;
        desktop.throwAtSend.reset();
        // A paste that went holds the slot until the window reads it: it
        // still waits in the window's input.
        if (c.mode == OutputMode::Paste && c.failingSend > 0) {
            EXPECT_EQ(desktop.read(), Text()) << c.name;
        }
        desktop.delivery.setTyping(typingOf(OutputMode::Characters));
        desktop.deliver("N");
        desktop.advance(ScanDelivery::ReadTimeoutMs);
        EXPECT_EQ(desktop.outcomes.back(), "typed N") << c.name;
    }
}

}  // namespace
