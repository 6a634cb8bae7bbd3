#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScanHandler.h"
#include "app/ScanLimits.h"
#include "app/TimerControl.h"
#include "output/KeySequence.h"

namespace {

// The main window's controls, with 时钟1 run by a fake clock: the timer ticks
// whenever the clock passes a multiple of the period after its (re)start.
class FakeWindow final : public ScanControls, public TimerDriver {
public:
    Text count = "1";
    bool enter = true, tab = false;
    std::vector<Text> history;
    TimerControl timer{*this};
    int starts = 0;

    Text repeatCountText() override { return count; }
    bool enterChecked() override { return enter; }
    bool tabChecked() override { return tab; }
    void addHistory(const Text& code, uint64_t) override { history.push_back(code); }
    void setTimerPeriod(int32_t ms) override { timer.setPeriod(ms); }
    int64_t nowMs() override { return now_; }
    void start(int32_t) override {
        ++starts;
        startedAt_ = now_;
        running_ = true;
    }
    void stop() override { running_ = false; }

    // Advances the clock, delivering every tick due on the way.
    void advance(int32_t ms, AppState& state) {
        const int64_t until = now_ + ms;
        while (running_ && startedAt_ + timer.period() <= until) {
            now_ = startedAt_ + timer.period();
            startedAt_ = now_;
            handleTick(state, *this);
        }
        now_ = until;
    }
    bool running() const { return running_; }
    // The clock moves on, but the tick is held back (a busy message queue).
    void advanceWithoutTicks(int32_t ms) { now_ += ms; }

private:
    int64_t now_ = 0, startedAt_ = 0;
    bool running_ = false;
};

class RecordingDesktop final : public ScanOutput {
public:
    std::vector<Text> clipboard;
    std::string keys;  // one letter a press: P paste, E enter, T tab
    std::vector<std::pair<Text, NotTyped>> refused;

    std::vector<uint64_t> tickets;  // of every job, delivered or refused
    bool typed = false;             // the last delivered job was to be typed, not pasted

    void refuse(ScanJob job, NotTyped why) override {
        refused.emplace_back(job.code, why);
        tickets.push_back(job.ticket);
    }

    void deliver(ScanJob job) override {
        tickets.push_back(job.ticket);
        typed = job.typeIt;
        clipboard.push_back(job.code);
        keys += 'P';
        for (const uint8_t key : job.keysAfter) keys += key == vk::Enter ? 'E' : key == vk::Tab ? 'T' : '?';
    }
};

// The log's view: one line an arrival, "client code" with a D for dropped.
class RecordingLog final : public ScanRecord {
public:
    std::vector<std::string> lines;
    uint64_t recordArrival(const Text& client, std::string_view code, bool dropped) override {
        lines.push_back(client + " " + std::string(code) + (dropped ? " D" : ""));
        return lines.size();
    }
};

class ScanHandling : public testing::Test {
protected:
    AppState state;
    FakeWindow window;
    RecordingDesktop desktop;
    RecordingLog log;

    static constexpr char Phone[] = "192.168.1.5";
    void arrive(std::string_view bytes, const Text& client = "192.168.1.5:50000") {
        handleArrival(state, window, log, desktop, bytes, client);
    }
};

TEST_F(ScanHandling, PastesThenPressesThenListsTheCode) {
    arrive("6901234567892[ScannerGunSplitter]tail");
    EXPECT_EQ(desktop.clipboard, std::vector<Text>{"6901234567892"});
    EXPECT_EQ(desktop.keys, "PE");
    EXPECT_EQ(window.history, std::vector<Text>{"6901234567892"});
    EXPECT_EQ(state.lastText, "6901234567892[ScannerGunSplitter]tail");
    EXPECT_EQ(window.timer.period(), 300);
}

TEST_F(ScanHandling, AnEmptyCodeIsStillPastedKeyedAndListed) {
    arrive("[ScannerGunSplitter]x");
    EXPECT_EQ(desktop.clipboard, std::vector<Text>{""});
    EXPECT_EQ(desktop.keys, "PE");
    EXPECT_EQ(window.history, std::vector<Text>{""});
}

TEST_F(ScanHandling, AnEmptyTextIsCountedAndArmsTheWindowButNothingElse) {
    arrive(std::string_view("\0abc", 4));
    EXPECT_TRUE(desktop.clipboard.empty());
    EXPECT_EQ(desktop.keys, "");
    EXPECT_TRUE(window.history.empty());
    EXPECT_EQ(state.suppression.arrivals(Phone), 1);
    EXPECT_TRUE(window.running());
    // Nothing to type: settled as such, and only the record shows it.
    EXPECT_EQ(desktop.refused, (std::vector<std::pair<Text, NotTyped>>{{"", NotTyped::Empty}}));
    arrive("dropped");
    EXPECT_TRUE(window.history.empty());
}

TEST_F(ScanHandling, EveryArrivalIsRecordedWithItsCodeAndHandledOnesCarryTheirTicket) {
    arrive("first[ScannerGunSplitter]x");
    window.advance(100, state);
    arrive("again[ScannerGunSplitter]y", "192.168.1.5:50001");  // dropped, split all the same
    arrive(Text(9000, 'L'), "10.0.0.2:1");
    arrive(std::string_view("\0", 1), "10.0.0.3:1");
    const Text cut = Text(64, 'L') + "…";
    EXPECT_EQ(log.lines, (std::vector<std::string>{"192.168.1.5:50000 first", "192.168.1.5:50001 again D",
                                                   "10.0.0.2:1 " + cut, "10.0.0.3:1 "}));
    EXPECT_EQ(desktop.tickets, (std::vector<uint64_t>{1, 3, 4}));
}

TEST_F(ScanHandling, TypingModeIsPassedOnWithEveryScan) {
    arrive("pasted");
    EXPECT_FALSE(desktop.typed);
    window.advance(300, state);
    state.options.typeScans = true;
    arrive("typed");
    EXPECT_TRUE(desktop.typed);
}

TEST_F(ScanHandling, RepeatCountAndKeyChoiceAreReadAtEveryScan) {
    struct Case {
        Text count;
        bool enter, tab;
        std::string keys;
    };
    const Case cases[] = {
        {"3", true, false, "PEEE"}, {"2.9", false, true, "PTT"}, {"３", true, false, "PEEE"},
        {"abc", true, false, "P"},  {"", true, false, "P"},      {"-2", true, false, "P"},
        {"2", true, true, "PETET"}, {"0", true, false, "P"},
    };
    for (const Case& c : cases) {
        window.count = c.count;
        window.enter = c.enter;
        window.tab = c.tab;
        desktop.keys.clear();
        arrive("code");
        EXPECT_EQ(desktop.keys, c.keys) << "count " << c.count;
        window.advance(300, state);
    }
}

TEST_F(ScanHandling, AHugeRepeatCountIsBoundedSoTheWindowThreadIsNotHeldForHours) {
    for (const Text count : {"2147483647", "1e9", "1001", "1000"}) {
        window.count = count;
        desktop.keys.clear();
        arrive("code");
        EXPECT_EQ(desktop.keys, "P" + std::string(MaxPressesPerScan, 'E')) << count;
        window.advance(300, state);
    }
    window.count = "999";
    desktop.keys.clear();
    arrive("code");
    EXPECT_EQ(desktop.keys.size(), 1000u);
}

TEST_F(ScanHandling, ASwitchFromEnterToTabBetweenScansTakesEffect) {
    arrive("first");
    window.advance(400, state);
    window.enter = false;
    window.tab = true;
    arrive("second");
    EXPECT_EQ(desktop.keys, "PEPT");
}

TEST_F(ScanHandling, ArrivalsInsideTheWindowAreDroppedAndDoNotExtendIt) {
    arrive("one");
    window.advance(100, state);
    arrive("two");  // dropped; its period write is a no-op
    EXPECT_EQ(window.starts, 1);
    EXPECT_EQ(state.suppression.arrivals(Phone), 2);
    window.advance(199, state);
    EXPECT_EQ(state.suppression.arrivals(Phone), 2);
    window.advance(1, state);  // 300 ms after the first: the window closes
    EXPECT_EQ(state.suppression.arrivals(Phone), 0);
    EXPECT_FALSE(window.running());
    arrive("three");
    EXPECT_EQ(window.history, (std::vector<Text>{"one", "three"}));
}

TEST_F(ScanHandling, AnArrivalAfterTheWindowIsHandled) {
    arrive("one");
    window.advance(400, state);
    arrive("two");
    EXPECT_EQ(window.history, (std::vector<Text>{"one", "two"}));
}

TEST_F(ScanHandling, ArrivalsEvery100msHandleOneInEachWindow) {
    for (int i = 0; i < 12; ++i) {
        arrive("scan" + std::to_string(i));
        window.advance(100, state);
    }
    // The tick at 300 ms after each handled scan reopens the window just
    // before the next arrival: handled at 0, 300, 600 and 900 ms.
    EXPECT_EQ(window.history, (std::vector<Text>{"scan0", "scan3", "scan6", "scan9"}));
}

// Several phones: each sending address has a window of its own.
TEST_F(ScanHandling, EachAddressHasItsOwnWindow) {
    struct Step {
        int32_t at;  // ms since the start
        const char* client;
        const char* code;
    };
    // Phone A opens at 0 and closes at 300; B opens at 100 and closes at 400.
    const Step steps[] = {
        {0, "10.0.0.1:4000", "a1"},    {100, "10.0.0.2:5000", "b1"},  // another phone: handled
        {200, "10.0.0.1:4001", "a2"},  // A again, from a new connection: dropped
        {290, "10.0.0.2:5000", "b2"},  // dropped; does not extend B's window
        {320, "10.0.0.1:4002", "a3"},  // A's window closed at 300: handled
        {390, "10.0.0.2:5001", "b3"},  // B's still open until 400: dropped
        {410, "10.0.0.2:5002", "b4"},  // handled
    };
    int32_t now = 0;
    for (const Step& step : steps) {
        window.advance(step.at - now, state);
        now = step.at;
        arrive(step.code, step.client);
    }
    EXPECT_EQ(window.history, (std::vector<Text>{"a1", "b1", "a3", "b4"}));
    window.advance(10000, state);
    EXPECT_TRUE(state.suppression.idle());
    EXPECT_FALSE(window.running()) << "no timer runs while idle";
}

TEST_F(ScanHandling, AWindowPastItsTimeIsClosedEvenWhenTheTickIsHeldBack) {
    arrive("one");
    window.advanceWithoutTicks(299);
    arrive("dropped");
    window.advanceWithoutTicks(1);
    arrive("two");
    EXPECT_EQ(window.history, (std::vector<Text>{"one", "two"}));
    window.advance(300, state);
    EXPECT_FALSE(window.running());
}

TEST_F(ScanHandling, ThreePhonesScanningCloseTogetherAreAllHandled) {
    for (int round = 0; round < 5; ++round) {
        for (const char* client : {"10.0.0.1:1", "10.0.0.2:1", "10.0.0.3:1"}) {
            arrive(Text("scan ") + client, client);
            window.advance(50, state);
        }
        window.advance(1850, state);
    }
    EXPECT_EQ(window.history.size(), 15u);
}

TEST_F(ScanHandling, ACodeTooLongForABarcodeIsListedByItsStartAndNotTyped) {
    const Text ascii64(64, 'x');
    struct Case {
        Text bytes;
        Text listed;  // the history entry; empty when the code is typed
    };
    const Case cases[] = {
        {Text(MaxCodeBytes, '7'), ""},
        {Text(MaxCodeBytes + 1, '7'), Text(64, '7') + "…"},
        // A double-byte character that would straddle the 64th byte is left out whole.
        {Text(63, 'y') + "条" + Text(MaxCodeBytes, 'y'), Text(63, 'y') + "…"},
        {Text(62, 'y') + "条" + Text(MaxCodeBytes, 'y'), Text(62, 'y') + "条…"},
        // Only the code counts: the text after the separator may be long.
        {"short[ScannerGunSplitter]" + Text(100000, 'z'), ""},
        {Text(9000, 'w') + "[ScannerGunSplitter]tail", Text(64, 'w') + "…"},
        {Text(9000, 'w') + std::string(1, '\0') + "tail", Text(64, 'w') + "…"},
    };
    int n = 0;
    for (const Case& c : cases) {
        desktop.clipboard.clear();
        desktop.refused.clear();
        window.history.clear();
        arrive(c.bytes, "10.0.0." + std::to_string(++n) + ":1");
        ASSERT_EQ(window.history.size(), 1u) << n;
        if (c.listed.empty()) {
            EXPECT_EQ(desktop.clipboard.size(), 1u) << n;
            EXPECT_TRUE(desktop.refused.empty()) << n;
        } else {
            EXPECT_TRUE(desktop.clipboard.empty()) << n;
            EXPECT_EQ(window.history.front(), c.listed) << n;
            ASSERT_EQ(desktop.refused.size(), 1u) << n;
            EXPECT_EQ(desktop.refused.front().second, NotTyped::TooLong) << n;
            EXPECT_EQ(state.lastText, c.listed) << "nothing larger is kept, case " << n;
        }
    }
}

TEST(HistoryCap, TheOldestEntriesGoBeyondTheCap) {
    EXPECT_EQ(historyExcess(0), 0u);
    EXPECT_EQ(historyExcess(MaxHistoryEntries), 0u);
    EXPECT_EQ(historyExcess(MaxHistoryEntries + 1), 1u);
    EXPECT_EQ(historyExcess(MaxHistoryEntries + 7), 7u);
}

TEST(TimerPeriod, WritingTheCurrentPeriodDoesNotRestartTheTimer) {
    struct CountingDriver final : TimerDriver {
        std::vector<int32_t> calls;  // started periods, 0 for a stop
        void start(int32_t ms) override { calls.push_back(ms); }
        void stop() override { calls.push_back(0); }
    } driver;
    TimerControl timer(driver);
    timer.setPeriod(0);  // already stopped
    timer.setPeriod(300);
    timer.setPeriod(300);
    timer.setPeriod(200);
    timer.setPeriod(-5);  // counts as 0
    timer.setPeriod(0);
    EXPECT_EQ(driver.calls, (std::vector<int32_t>{300, 200, 0}));
    EXPECT_EQ(timer.period(), 0);
}

}  // namespace
