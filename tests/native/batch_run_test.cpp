// Batches of a kept connection against the real queue and the fake desktop:
// each run keeps to its window, waits while another is in front, and tells
// once when its window is gone; a connection that breaks types no half code.
#include <algorithm>

#include "app/LineStreams.h"
#include "tests/native/DeliveryFakes.h"

namespace {

using namespace delivery_fakes;

constexpr Foreground Form{0x100, 42}, Chat{0x200, 43};

// The window's side of the streams: each line a scan of its run, one that
// is not to be typed refused, as the scan handler does.
class Desk final : public LineFlow {
public:
    FakeDesktop desktop;
    LineStreams streams{*this};
    const Peer scanner{0x0A000001, 1};

    std::size_t scansWaiting() override { return desktop.delivery.waiting(); }
    int64_t nowMs() override { return static_cast<int64_t>(desktop.now); }
    void handleLine(const LineFramer::Line& line, const Peer&, const std::shared_ptr<ScanRun>& run) override {
        ScanJob job{.code = Text(line.bytes), .keysAfter = {vk::Enter}, .run = run};
        if (line.broken || line.tooLong)
            desktop.delivery.refuse(std::move(job), line.broken ? NotTyped::Broken : NotTyped::TooLong);
        else
            desktop.delivery.deliver(std::move(job));
    }
    void pauseReading(const Peer&) override { ++pauses; }
    void resumeReading(const Peer&) override {}

    // The window in front carries out each Ctrl+V sent, once, as they
    // come, for so long.
    void work(uint64_t ms) {
        for (uint64_t spent = 0; spent < ms; spent += 50) {
            desktop.advance(50);
            if (chordsDone < desktop.sent.size()) {
                ++chordsDone;
                if (const auto got = desktop.read()) pasted[desktop.front.window].push_back(*got);
            }
            streams.roomAgain();  // as the window does after each outcome
        }
    }
    std::size_t chordsDone = 0;
    void bringToFront(Foreground window, TargetVerdict verdict = TargetVerdict::Typeable) {
        desktop.front = window;
        desktop.reader = window.processId;
        desktop.verdict = verdict;
    }
    std::size_t count(std::string_view prefix) const {
        return static_cast<std::size_t>(std::count_if(desktop.outcomes.begin(), desktop.outcomes.end(),
                                                      [&](const std::string& o) { return o.starts_with(prefix); }));
    }

    std::map<uintptr_t, std::vector<Text>> pasted;  // by the window that read them
    int pauses = 0;
};

Text batch(std::size_t count) {
    Text bytes;
    for (std::size_t i = 1; i <= count; ++i) bytes += "C" + std::to_string(i) + "\n";
    return bytes;
}

// The user opens a chat window in the middle of an upload: the code on its
// way fails, the rest wait for the form and go on there, in order.
TEST(BatchRun, ASwitchToAnotherWindowHoldsTheBatchUntilItsWindowIsBack) {
    Desk desk;
    desk.streams.take(desk.scanner, batch(40));
    desk.work(500);
    const std::size_t before = desk.pasted[Form.window].size();
    ASSERT_GT(before, 0u);
    ASSERT_LT(before, 40u);
    desk.bringToFront(Chat);
    desk.work(30000);
    EXPECT_TRUE(desk.pasted[Chat.window].empty()) << "nothing of the batch goes to the chat";
    EXPECT_TRUE(desk.desktop.waiting) << "the window tells that the batch waits";
    EXPECT_LE(desk.count("not typed"), 1u) << "only the code on its way at the switch";
    EXPECT_TRUE(desk.streams.holding()) << "the sender is held back meanwhile";
    desk.bringToFront(Form);
    desk.work(20000);
    EXPECT_FALSE(desk.desktop.waiting);
    EXPECT_EQ(desk.count("typed C"), 40u - desk.count("not typed"));
    std::vector<Text> inOrder = desk.pasted[Form.window];
    inOrder.erase(std::remove(inOrder.begin(), inOrder.end(), Text()), inOrder.end());
    EXPECT_TRUE(std::is_sorted(inOrder.begin(), inOrder.end(), [](const Text& a, const Text& b) {
        return std::stoi(a.substr(1)) < std::stoi(b.substr(1));
    }));
    EXPECT_EQ(inOrder.back(), "C40");
}

// A run that begins while nothing can be typed into (the program's own
// window, a locked desk, an administrator's window) belongs to the first
// window that can be, and nothing is refused meanwhile.
TEST(BatchRun, ABatchWhileNoWindowCanTakeKeysWaitsForTheFirstThatCan) {
    for (const TargetVerdict verdict : {TargetVerdict::OwnWindow, TargetVerdict::NoTarget, TargetVerdict::Elevated}) {
        Desk desk;
        desk.bringToFront(Chat, verdict);
        desk.streams.take(desk.scanner, batch(10));
        desk.work(20000);
        EXPECT_TRUE(desk.desktop.outcomes.empty()) << static_cast<int>(verdict);
        EXPECT_TRUE(desk.desktop.placed.empty()) << static_cast<int>(verdict);
        EXPECT_TRUE(desk.desktop.waiting) << static_cast<int>(verdict);
        desk.bringToFront(Form);
        desk.work(5000);
        EXPECT_EQ(desk.count("typed C"), 10u) << static_cast<int>(verdict);
        EXPECT_EQ(desk.pasted[Form.window].size(), 10u) << static_cast<int>(verdict);
    }
}

// The run's window is closed: what is on its way and what comes after is
// told, each scan, and the sender is read to its end.  After a quiet
// moment the connection's next code begins a run of its own.
TEST(BatchRun, WhenItsWindowIsClosedTheRestOfTheBatchIsToldAndReadToItsEnd) {
    Desk desk;
    desk.streams.take(desk.scanner, batch(30));
    desk.work(300);
    const std::size_t typed = desk.count("typed C");
    desk.desktop.windows.erase(Form.window);
    desk.bringToFront(Chat);
    desk.work(2000);
    EXPECT_EQ(desk.count("typed C") + desk.count("not typed"), 30u);
    EXPECT_EQ(desk.count("typed C"), typed);
    EXPECT_GE(desk.count("not typed C"), 30u - typed - 1);
    EXPECT_EQ(desk.count("not typed C29: window closed"), 1u);
    EXPECT_TRUE(desk.pasted[Chat.window].empty());
    EXPECT_FALSE(desk.streams.holding());
    desk.work(LineStreams::RunGapMs);
    desk.streams.take(desk.scanner, "NEXT\n");
    desk.work(500);
    EXPECT_EQ(desk.pasted[Chat.window], std::vector<Text>{"NEXT"});
}

// Codes that come apart by more than the gap are runs of their own: each
// goes to the window in front when it came, as a scan of the phone does.
TEST(BatchRun, CodesAfterAQuietMomentGoToTheWindowThenInFront) {
    Desk desk;
    desk.streams.take(desk.scanner, "A\n");
    desk.work(LineStreams::RunGapMs + 100);
    desk.bringToFront(Chat);
    desk.streams.take(desk.scanner, "B\n");
    desk.work(500);
    EXPECT_EQ(desk.pasted[Form.window], std::vector<Text>{"A"});
    EXPECT_EQ(desk.pasted[Chat.window], std::vector<Text>{"B"});
}

// Lines that are refused take their turn as codes do: a flood of them while
// a scan waits is held back in the sender, not read at full speed.
TEST(BatchRun, RefusedLinesHoldTheSenderBackAsCodesDo) {
    Desk desk;
    desk.streams.take(desk.scanner, "A\n");  // its window is slow to read it
    desk.desktop.advance(100);
    Text flood;
    for (int i = 0; i < 1000; ++i) flood += Text(LineFramer::CapBytes + 10, 'x') + "\n";
    desk.streams.take(desk.scanner, flood);
    desk.desktop.advance(5000);
    EXPECT_LE(desk.desktop.outcomes.size(), LineStreams::LinesAhead + 1);
    EXPECT_TRUE(desk.streams.holding());
    desk.work(200);
    EXPECT_EQ(desk.desktop.outcomes.front(), "typed A");
}

// A connection that ends with an error types nothing of its unfinished
// line; one that closes in good order ends its last code.
TEST(BatchRun, ABrokenConnectionTypesNoHalfCode) {
    for (const bool broken : {false, true}) {
        Desk desk;
        desk.streams.take(desk.scanner, "A\nB12");
        desk.streams.closed(desk.scanner, broken);
        desk.work(1000);
        EXPECT_EQ(desk.desktop.outcomes,
                  (Outcomes{"typed A", broken ? "not typed B12: broken" : "typed B12"}));
        const std::vector<Text> pasted = broken ? std::vector<Text>{"A"} : std::vector<Text>{"A", "B12"};
        EXPECT_EQ(desk.pasted[Form.window], pasted);
    }
}

}  // namespace

namespace {

// A window that passes through the front on the way to the form (a task
// switcher) does not become a waiting batch's window, nor does the desktop
// or the taskbar, however long they stay there.
TEST(BatchRun, AWindowOnlyPassingThroughTheFrontIsNotTheBatchsWindow) {
    constexpr Foreground Switcher{0x300, 44}, Desktop{0x400, 45};
    Desk desk;
    desk.desktop.windows.insert({Switcher.window, Desktop.window});
    desk.desktop.shell.insert(Desktop.window);
    desk.bringToFront(Chat, TargetVerdict::OwnWindow);
    desk.streams.take(desk.scanner, batch(5));
    desk.work(1000);
    desk.bringToFront(Desktop);
    desk.work(5000);
    desk.bringToFront(Switcher);
    desk.work(ScanDelivery::AdoptAfterMs - 100);
    desk.desktop.windows.erase(Switcher.window);
    desk.bringToFront(Form);
    desk.work(ScanDelivery::AdoptAfterMs - 200);
    desk.bringToFront(Desktop);  // a glance at the taskbar: the form's time starts again
    desk.work(100);
    desk.bringToFront(Form);
    desk.work(ScanDelivery::AdoptAfterMs - 200);
    EXPECT_TRUE(desk.desktop.outcomes.empty());
    desk.work(3000);
    EXPECT_EQ(desk.count("typed C"), 5u);
    EXPECT_EQ(desk.pasted[Form.window].size(), 5u);
}

// A second sender's codes go to the chat the user now works in; the first
// sender's next code, held back behind them a minute after its last, is a
// run of its own there too, not one of its old run's in the form.
TEST(BatchRun, ACodeHeldBackBehindAnotherSenderBeginsARunOfItsOwn) {
    Desk desk;
    const Peer other{0x0A000002, 2};
    desk.streams.take(desk.scanner, "A1\n");
    desk.work(60000);
    desk.bringToFront(Chat);
    desk.streams.take(other, "B1\nB2\n");
    desk.streams.take(desk.scanner, "A2\n");
    desk.work(5000);
    EXPECT_EQ(desk.pasted[Form.window], std::vector<Text>{"A1"});
    EXPECT_EQ(desk.pasted[Chat.window], (std::vector<Text>{"B1", "B2", "A2"}));
    EXPECT_FALSE(desk.desktop.waiting);
}

}  // namespace
