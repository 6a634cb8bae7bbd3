// Codes one per line: the framer, the rule for double sends, and the
// back-pressure that holds a sender while the queue is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "app/LineFramer.h"
#include "app/LineStreams.h"
#include "app/Suppression.h"
#include "tests/native/DeliveryFakes.h"

namespace {

// What a framer gives for the reads, then for the close: each line, a
// too-long one as "!" and its length.
std::vector<Text> frame(const std::vector<Text>& reads, bool close = true, Framing framing = Framing::Lines) {
    // A fresh framer for each call, so no bytes carry over between cases; the framing picks either
    // line breaks or STX/ETX frames as the cut.
    LineFramer framer(framing);
    std::vector<Text> lines;
    // Pulls every line that is ready now, until next() gives nothing. Draining after each take
    // checks that a line comes out as soon as its break arrives, not only at the close. A too-long
    // line shows as "!" plus the number of bytes the framer kept, and a cut frame shows as "~"
    // plus its bytes.
    const auto drain = [&] {
        while (const auto line = framer.next())
            lines.push_back(line->tooLong    ? "!" + std::to_string(line->bytes.size())
                            : line->broken ? "~" + Text(line->bytes)
                                           : Text(line->bytes));
    };
    for (const Text& read : reads) {
        framer.take(read);
        drain();
    }
    // Without the close, a line with no break stays inside the framer; the close gives it out, and
    // done() must then report nothing left.
    if (close) {
        framer.close();
        drain();
        EXPECT_TRUE(framer.done());
    }
    return lines;
}

using Lines = std::vector<Text>;

TEST(LineFramer, CutsCodesAtEveryKindOfLineBreakWhereverTheReadsEnd) {
    const struct {
        const char* name;
        std::vector<Text> reads;
        Lines expected;
    } cases[] = {
        {"CR, LF and CR LF, split across reads",
         {"L1\r\nL2\nL3\r", "\nL4", "\r\nL5\r\nL5\r\nL6\r\n"},
         {"L1", "L2", "L3", "L4", "L5", "L5", "L6"}},
        {"a CR ending one read and an LF starting the next", {"A\r", "\n", "B\r", "\nC\n"}, {"A", "B", "C"}},
        {"empty lines are skipped", {"\r\n\r\n\n\rA\n\n\r\r\nB\r\n"}, {"A", "B"}},
        {"LF CR is two breaks, and nothing between", {"A\n\rB\n"}, {"A", "B"}},
        {"a code in many reads", {"69", "012", "34567", "892", "\r\n"}, {"6901234567892"}},
        {"the last line, unterminated, at the close", {"A\nB"}, {"A", "B"}},
        {"a lone CR at the close", {"A\r"}, {"A"}},
        {"nothing but breaks", {"\r\n", "\n\r"}, {}},
        {"spaces are part of a code", {" A \n"}, {" A "}},
        {"the splitter is the handler's", {"A[ScannerGunSplitter]B\n"}, {"A[ScannerGunSplitter]B"}},
    };
    // Each failure message carries the case's name, so one broken case neither hides nor is hidden
    // by the others.
    for (const auto& c : cases) EXPECT_EQ(frame(c.reads), c.expected) << c.name;
}

// Industrial readers frame each code between STX and ETX: what stands
// outside a frame is no code, and a frame split over sends counts once.
TEST(LineFramer, FramesBetweenStxAndEtxWhereverTheReadsEnd) {
    // Five bytes over the cap, yet the framer keeps only CapBytes + 1 of them, so the expected
    // entry counts CapBytes + 1 and not the frame's full length.
    const Text big(LineFramer::CapBytes + 5, 'B');
    const struct {
        const char* name;
        std::vector<Text> reads;
        Lines expected;
    } cases[] = {
        {"one frame a read", {"\x02" "A1\x03", "\x02" "B2\x03"}, {"A1", "B2"}},
        {"split over reads, two in one", {"\x02" "A", "1\x03\x02", "B2\x03\x02" "C3\x03"}, {"A1", "B2", "C3"}},
        {"bytes outside frames are dropped", {"noise\r\n\x02" "A1\x03" "junk\x03\x02" "B2\x03\n"}, {"A1", "B2"}},
        {"line breaks inside a frame are the code's", {"\x02" "A\r\nB\x03"}, {"A\r\nB"}},
        {"an STX before the ETX begins the frame again, the cut one told", {"\x02" "CUT\x02" "A1\x03"}, {"~CUT", "A1"}},
        {"an ETX before any STX, an STX at the very end", {"\x03" "A\x02" "B\x03\x02"}, {"B"}},
        {"an empty frame is nothing", {"\x02\x03\x02" "A1\x03"}, {"A1"}},
        {"a frame without its ETX at the close is cut short", {"\x02" "A1\x03\x02" "HALF"}, {"A1", "~HALF"}},
        {"a frame over the cap", {"\x02" + big + "\x03\x02" "A1\x03"}, {"!" + std::to_string(LineFramer::CapBytes + 1), "A1"}},
    };
    // The same helper with StxEtx framing and a close at the end, so a frame still open at the
    // close is told as cut.
    for (const auto& c : cases) EXPECT_EQ(frame(c.reads, true, Framing::StxEtx), c.expected) << c.name;
}

TEST(LineFramer, GivesTheSameCodesHoweverTheStreamIsCut) {
    // Mixes CR LF, LF alone, CR CR LF LF, a lone CR between L5 and L6, and an unterminated L6;
    // empty lines are skipped, so six codes are expected.
    const std::string_view stream = "L1\r\nL2\nL3\r\nL4\r\r\n\nL5\rL6";
    const Lines expected = {"L1", "L2", "L3", "L4", "L5", "L6"};
    // Each pair cut <= second splits the 22 bytes into three reads, empty ones included, which
    // gives 23 * 24 / 2 = 276 splits that must all give the same codes.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut)
        for (std::size_t second = cut; second <= stream.size(); ++second)
            EXPECT_EQ(frame({Text(stream.substr(0, cut)), Text(stream.substr(cut, second - cut)), Text(stream.substr(second))}),
                      expected)
                << cut << ' ' << second;
}

TEST(LineFramer, WithoutTheCloseAnUnterminatedLineWaits) {
    // No close: "B" has no break yet, so only "A" comes out.
    EXPECT_EQ(frame({"A\nB"}, false), Lines{"A"});
}

TEST(LineFramer, ALineOverTheCapIsGivenOnceCutAndTheStreamGoesOnAfterItsBreak) {
    // Exactly CapBytes is still a code; one byte more makes the line too long.
    const Text cap(LineFramer::CapBytes, 'x'), over(LineFramer::CapBytes + 1, 'x');
    const Text tooLong = "!" + std::to_string(LineFramer::CapBytes + 1);
    const struct {
        const char* name;
        std::vector<Text> reads;
        Lines expected;
    } cases[] = {
        {"exactly the cap is a code", {cap, "\nB\n"}, {cap, "B"}},
        {"one byte over", {over, "\nB\n"}, {tooLong, "B"}},
        {"over in one read, with its break", {over + "yyyy\r\nB\n"}, {tooLong, "B"}},
        {"over across reads, skipped to the break",
         {Text(5000, 'x'), Text(5000, 'x'), Text(5000, 'x'), "\r", "\nB\n"},
         {tooLong, "B"}},
        {"over and closed without a break", {over + "zz"}, {tooLong}},
        {"a CR LF split after a line too long", {over + "\r", "\nB\n"}, {tooLong, "B"}},
    };
    // In every case the stream goes on with "B" after the too-long line's break, even when that
    // break is a CR LF split over two reads.
    for (const auto& c : cases) EXPECT_EQ(frame(c.reads), c.expected) << c.name;

    LineFramer framer;
    // The "AB" in front shifts the line, so the check below shows that the kept bytes are its
    // start and not its end.
    framer.take("AB" + over + "\n");
    const auto line = framer.next();
    ASSERT_TRUE(line && line->tooLong);
    // The kept bytes are the line's first CapBytes + 1, one more than the cap, which marks it as
    // over.
    EXPECT_EQ(line->bytes, ("AB" + over).substr(0, LineFramer::CapBytes + 1)) << "its start, as it came";
}

TEST(LineFramer, KeepsTheStartOfALineUntilItsBreakComes) {
    LineFramer framer;
    // "C" has no break, so it must wait inside the framer.
    framer.take("A\nB\nC");
    EXPECT_EQ(framer.next()->bytes, "A");
    EXPECT_EQ(framer.next()->bytes, "B");
    // With no whole line waiting, next() gives nothing rather than the partial "C".
    EXPECT_FALSE(framer.next());
    framer.take("D\n");
    // The kept start joins the next read, so the line is "CD".
    EXPECT_EQ(framer.next()->bytes, "CD");
    EXPECT_FALSE(framer.next());
}

// Within the period, the same code from the same address is a double send;
// a different one is the next code of a batch.
TEST(DoubleSends, OnlyTheSameCodeAgainWithinThePeriodIsDropped) {
    // Two senders, so the test can show that the period is kept per address.
    constexpr uint32_t Scanner = 0x0A000001, Other = 0x0A000002;
    const struct {
        uint32_t address;
        const char* code;
        int64_t at;
        bool admitted;
    } steps[] = {
        {Scanner, "A", 0, true},
        {Scanner, "A", 100, false},   // a double send
        {Scanner, "B", 150, true},    // the next code of a batch
        {Scanner, "A", 160, true},    // not the last code: a scan of its own
        {Other, "A", 170, true},      // another sender
        {Scanner, "A", 300, false},   // dropped arrivals do not extend the period ...
        {Scanner, "A", 460, true},    // ... which runs from the code let through (160)
        {Scanner, "A", 760, true},    // the period has passed
        {Scanner, "", 770, true},
        {Scanner, "", 780, false},
    };
    SuppressionWindows windows;
    // The steps run in order against one set of windows, so each result depends on what was
    // admitted before it: A at 300 is dropped, being 140 after the A let through at 160, while A
    // at 460 is 300 after it and passes.
    for (const auto& s : steps)
        EXPECT_EQ(windows.admitCode(s.address, s.code, s.at), s.admitted) << s.code << " at " << s.at;
    // Long after every period has passed, a new code is admitted.
    EXPECT_TRUE(windows.admitCode(Scanner, "Z", 10000));
}

// The scans' queue, emptied by the test as a target reads.
class FakeQueue final : public LineFlow {
public:
    // Stands for the scans waiting for the target; scansWaiting reports its size, and the tests
    // expect LineStreams to hand lines over only while fewer than Ahead wait.
    std::deque<Text> queue;
    std::vector<Text> handled;  // in order, with their sender's port
    std::vector<std::string> reading;  // "pause 1" / "resume 1"

    std::size_t scansWaiting() override { return queue.size(); }
    // Time stands still at zero for these tests.
    int64_t nowMs() override { return 0; }
    void handleLine(const LineFramer::Line& line, const Peer& client, const std::shared_ptr<ScanRun>&) override {
        // The sender's port is added to each entry, so the tests check the order and the sender in
        // one comparison.
        const Text entry = (line.tooLong ? "!" : "") + Text(line.bytes) + "@" + std::to_string(client.port);
        handled.push_back(entry);
        queue.push_back(entry);
    }
    void pauseReading(const Peer& client) override { reading.push_back("pause " + std::to_string(client.port)); }
    void resumeReading(const Peer& client) override { reading.push_back("resume " + std::to_string(client.port)); }

    // The target reads n scans; the window then tells the streams.
    void typeOut(LineStreams& streams, std::size_t n) {
        // Takes at most n entries and stops early once the queue is empty.
        for (; n > 0 && !queue.empty(); --n) queue.pop_front();
        // Tells the streams even when nothing was taken, as a window would after each outcome.
        streams.roomAgain();
    }
};

constexpr std::size_t Ahead = LineStreams::LinesAhead;

// Codes numbered from "from" to from + count - 1, each ended by CR LF; batch(2, 301) gives C301
// and C302.
Text batch(std::size_t count, std::size_t from = 1) {
    Text bytes;
    for (std::size_t i = from; i < from + count; ++i) bytes += "C" + std::to_string(i) + "\r\n";
    return bytes;
}

// The same entries FakeQueue records for a batch from one port.
std::vector<Text> expectedCodes(std::size_t count, uint16_t port, std::size_t from = 1) {
    std::vector<Text> codes;
    for (std::size_t i = from; i < from + count; ++i) codes.push_back("C" + std::to_string(i) + "@" + std::to_string(port));
    return codes;
}

TEST(LineStreams, ABatchWaitsUnreadAndGoesOnInOrderAsTheTargetTakesIt) {
    FakeQueue queue;
    LineStreams streams(queue);
    const Peer scanner{0x0A000001, 1};
    streams.take(scanner, batch(300));
    // 300 codes arrive in one read, yet only Ahead are handed over, and the connection is paused
    // once.
    EXPECT_EQ(queue.handled.size(), Ahead) << "only so many wait for the window";
    EXPECT_EQ(queue.reading, std::vector<std::string>{"pause 1"});
    EXPECT_TRUE(streams.holding());
    // One read at a time, as a target takes them: one line moves up each time.
    for (int i = 0; i < 150; ++i) queue.typeOut(streams, 1);
    // Each single read frees one place, so 150 reads let 150 more lines through.
    EXPECT_EQ(queue.handled.size(), 150 + Ahead);
    EXPECT_EQ(queue.reading, std::vector<std::string>{"pause 1"}) << "still held: lines wait";
    while (queue.handled.size() < 300) queue.typeOut(streams, 1);
    EXPECT_EQ(queue.handled, expectedCodes(300, 1));
    // Reading Ahead entries empties the queue, and only then is the connection resumed.
    queue.typeOut(streams, Ahead);
    // While lines of the batch were still queued, the connection stayed paused, even after the
    // last one had been handed over.
    EXPECT_EQ(queue.reading, (std::vector<std::string>{"pause 1", "resume 1"}));
    EXPECT_FALSE(streams.holding());
    // The resumed connection sends on.
    streams.take(scanner, batch(2, 301));
    while (queue.handled.size() < 302 && !queue.queue.empty()) queue.typeOut(streams, 1);
    EXPECT_EQ(queue.handled, expectedCodes(302, 1));
}

TEST(LineStreams, AConnectionClosedWhileHeldEndsWithItsLastLineAfterTheOthers) {
    FakeQueue queue;
    LineStreams streams(queue);
    const Peer scanner{0x0A000001, 1};
    // "LAST" has no break; the close must still give it out, after the 150 codes ahead of it.
    streams.take(scanner, batch(150) + "LAST");
    streams.closed(scanner, false);
    EXPECT_EQ(queue.handled.size(), Ahead);
    while (streams.holding()) queue.typeOut(streams, 1);
    std::vector<Text> expected = expectedCodes(150, 1);
    expected.push_back("LAST@1");
    EXPECT_EQ(queue.handled, expected);
    EXPECT_EQ(queue.reading, std::vector<std::string>{"pause 1"}) << "a closed connection is not resumed";
    // The same address and port after the close count as a new connection; with the queue now
    // empty, its line is handled at once.
    streams.take(scanner, "NEW\n");  // the same address and port, a new connection
    EXPECT_EQ(queue.handled.back(), "NEW@1");
}

TEST(LineStreams, HeldConnectionsTakeTurnsAsRoomComes) {
    FakeQueue queue;
    LineStreams streams(queue);
    const Peer first{0x0A000001, 1}, second{0x0A000002, 2};
    streams.take(first, batch(100));
    // The first sender already fills the queue, so the second is paused too before any of its
    // lines go through.
    streams.take(second, batch(3, 1));
    EXPECT_EQ(queue.reading, (std::vector<std::string>{"pause 1", "pause 2"}));
    std::vector<uint16_t> ports;
    while (streams.holding()) {
        queue.typeOut(streams, 1);
        // The port is read from the entry's last character, which works because both ports are one
        // digit.
        ports.push_back(static_cast<uint16_t>(queue.handled.back().back() - '0'));
    }
    EXPECT_EQ(queue.handled.size(), 103u);
    const auto firstOfSecond = std::find(ports.begin(), ports.end(), 2);
    ASSERT_NE(firstOfSecond, ports.end());
    // The second sender's first line must come within three rounds, not after all of the first
    // sender's 100.
    EXPECT_LT(firstOfSecond - ports.begin(), 3) << "the second sender is not starved by the first";
}

TEST(LineStreams, ScansAlreadyWaitingHoldTheSenderBeforeItsFirstLine) {
    FakeQueue queue;
    // Entries put there by another source count against the same limit.
    queue.queue.assign(Ahead, "phone");
    LineStreams streams(queue);
    streams.take({0x0A000001, 1}, "A\nB\n");
    // The queue is already at Ahead, so not even the first line is handed over.
    EXPECT_TRUE(queue.handled.empty());
    while (streams.holding()) queue.typeOut(streams, 1);
    EXPECT_EQ(queue.handled, (std::vector<Text>{"A@1", "B@1"}));
}

// The real queue, and a form that takes its time over each paste: every code
// of a batch is typed, since each waits for the window only behind a few.
TEST(LineStreams, ABatchIntoASlowFormIsTypedWholeWithinEachScansTime) {
    // Sends each line into the fake desktop's delivery and reports the number of scans waiting
    // there, so the streams are held back by the delivery itself.
    class Flow final : public LineFlow {
    public:
        explicit Flow(delivery_fakes::FakeDesktop& desktop) : desktop_(desktop) {}
        std::size_t scansWaiting() override { return desktop_.delivery.waiting(); }
        int64_t nowMs() override { return static_cast<int64_t>(desktop_.now); }
        void handleLine(const LineFramer::Line& line, const Peer&, const std::shared_ptr<ScanRun>&) override {
            desktop_.deliver(Text(line.bytes));
        }
        void pauseReading(const Peer&) override {}
        void resumeReading(const Peer&) override {}

    private:
        delivery_fakes::FakeDesktop& desktop_;
    };
    // Pastes taking from 10 ms to 4000 ms each; every batch must come through whole at every
    // speed.
    for (const uint64_t perPaste : {10, 200, 1000, 4000}) {
        delivery_fakes::FakeDesktop desktop;
        Flow flow(desktop);
        LineStreams streams(flow);
        const Peer scanner{0x0A000001, 1};
        streams.take(scanner, batch(300));
        // Closing at once makes sure that no line stays in the framer waiting for more bytes.
        streams.closed(scanner, false);
        std::vector<Text> pasted;
        // At most 400 rounds, ending as soon as 300 outcomes are known.
        for (int i = 0; i < 400 && desktop.outcomes.size() < 300; ++i) {
            desktop.advance(perPaste);
            if (const auto got = desktop.read()) pasted.push_back(*got);
            streams.roomAgain();  // as the window does after each outcome
        }
        EXPECT_EQ(pasted.size(), 300u) << perPaste << " ms a paste";
        // Every outcome must be a typed one, not only the count of pastes.
        EXPECT_EQ(std::count_if(desktop.outcomes.begin(), desktop.outcomes.end(),
                                [](const std::string& o) { return o.starts_with("typed"); }),
                  300)
            << perPaste << " ms a paste";
        EXPECT_FALSE(streams.holding());
    }
}

}  // namespace
