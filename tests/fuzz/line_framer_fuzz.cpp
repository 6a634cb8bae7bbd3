// Codes one per line: any bytes, cut into reads anywhere, give the same
// lines as in one read; no line holds a break or goes past the cap; and a
// queue that fills holds the stream back without losing a line.
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "app/LineFramer.h"
#include "app/LineStreams.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

std::vector<std::string> frame(std::string_view bytes, std::size_t segment, Framing framing = Framing::Lines) {
    LineFramer framer(framing);
    std::vector<std::string> lines;
    const auto drain = [&] {
        while (const auto line = framer.next()) {
            check(!line->bytes.empty());
            check(line->tooLong ? line->bytes.size() == LineFramer::CapBytes + 1
                                : line->bytes.size() <= LineFramer::CapBytes);
            check(line->bytes.find_first_of(framing == Framing::Lines ? "\r\n" : "\x02\x03") == std::string_view::npos);
            lines.push_back((line->tooLong ? "!" : "") + std::string(line->bytes));
        }
    };
    for (std::size_t at = 0; at < bytes.size(); at += segment) {
        framer.take(bytes.substr(at, segment));
        drain();
    }
    framer.close();
    drain();
    check(framer.done());
    return lines;
}

class SmallQueue final : public LineFlow {
public:
    std::deque<std::string> queue;
    std::vector<std::string> handled;
    bool paused = false;
    std::size_t scansWaiting() override { return queue.size(); }
    int64_t nowMs() override { return 0; }
    void handleLine(const LineFramer::Line& line, const Peer&, const std::shared_ptr<ScanRun>&) override {
        handled.push_back((line.tooLong ? "!" : "") + std::string(line.bytes));
        queue.push_back(handled.back());
    }
    void pauseReading(const Peer&) override { paused = true; }
    void resumeReading(const Peer&) override { paused = false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t segment = 1 + data[0] % 17;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Long lines now and then, so that the cap is reached, in longer reads.
    if (data[0] & 0x80) {
        bytes.insert(bytes.size() / 2, LineFramer::CapBytes, 'x');
        segment *= 613;
    }
    const std::vector<std::string> whole = frame(bytes, bytes.size() + 1);
    check(frame(bytes, segment) == whole);
    // Frames between STX and ETX: the same however the stream is cut.
    check(frame(bytes, segment, Framing::StxEtx) == frame(bytes, bytes.size() + 1, Framing::StxEtx));

    SmallQueue queue;
    LineStreams streams(queue);
    const Peer sender{0x0A000001, 1};
    for (std::size_t at = 0, turn = 0; at < bytes.size(); ++turn) {
        // While paused, TCP holds the sender back: nothing is read.
        if (!queue.paused) {
            streams.take(sender, std::string_view(bytes).substr(at, segment));
            at += segment;
        }
        if (!queue.queue.empty() && (queue.paused || turn % 2)) {
            queue.queue.pop_front();
            streams.roomAgain();
        }
    }
    streams.closed(sender, data[0] & 0x80);
    while (streams.holding()) {
        queue.queue.clear();
        streams.roomAgain();
    }
    check(queue.handled == whole);
    return 0;
}
