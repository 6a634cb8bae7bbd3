// The arrival path: any bytes, cut into segments as the network might cut
// them, gathered and handled.
#include <cstdlib>
#include <string>

#include "app/ArrivalGathering.h"
#include "app/ScanHandler.h"
#include "app/ScanLimits.h"
#include "app/ScanRules.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Stands in for the scan controls: the repeat count comes from `count`, Enter and Tab are always
// checked, the clock reads `now`, and the code given to history is kept in `listed`.
class Controls final : public ScanControls {
public:
    Text count;
    int64_t now = 0;
    Text repeatCountText() override { return count; }
    bool enterChecked() override { return true; }
    bool tabChecked() override { return true; }
    void addHistory(const Text& code, uint32_t, uint64_t) override { listed = code; }
    int64_t nowMs() override { return now; }
    Text listed;
};

// Counts one press for the paste plus one per key in keysAfter, and keeps the code that was
// delivered or refused.
class Desktop final : public ScanOutput {
public:
    void deliver(ScanJob job) override {
        clipboard = job.code;
        presses += 1 + static_cast<long>(job.keysAfter.size());
    }
    void refuse(ScanJob job, NotTyped) override { refused = job.code; }
    Text clipboard, refused;
    long presses = 0;
};

class Record final : public ScanRecord {
public:
    // Keeps the code that was recorded and returns 1 for every arrival, whatever the peer.
    uint64_t recordArrival(const Peer&, std::string_view code, uint32_t, bool) override {
        recorded = code;
        return 1;
    }
    Text recorded;
};


// One arrival, handled as the first of its window.
void checkHandled(std::string_view bytes) {
    AppState state;
    state.options.codePage = {LeadBytes::range(0x81, 0xFE), "\xA1\xAD"};  // GBK's, with its "…"
    Controls controls;
    // With Enter and Tab checked and a count of "2", the check at the end expects 1 + 2 * 2 = 5
    // presses.
    controls.count = "2";
    Desktop desktop;
    Record record;
    handleArrival(state, controls, record, desktop, bytes, {0x0A000001, 1});

    // The decoded text must hold no NUL; empty text means nothing is pressed, listed or recorded.
    const Text text(decodedView(bytes));
    check(text.find('\0') == Text::npos);
    if (text.empty()) {
        check(desktop.presses == 0 && controls.listed.empty());
        check(record.recorded.empty());
        return;
    }
    check(record.recorded == controls.listed);
    // The code is the text before the first ScanSplitter, or the whole text when none appears.
    const std::string_view code = firstPiece(text, ScanSplitter);
    check(code.size() == text.size() || text.compare(code.size(), ScanSplitter.size(), ScanSplitter) == 0);
    // A code over MaxCodeBytes is refused with no press, and the listed name is cut to at most
    // ListedStartBytes plus the ellipsis; without the mark, it starts the code.
    if (code.size() > MaxCodeBytes) {
        check(desktop.presses == 0 && desktop.refused == controls.listed);
        const std::size_t mark = state.options.codePage.ellipsis.size();
        check(controls.listed.size() <= ListedStartBytes + mark);
        check(code.starts_with(controls.listed.substr(0, controls.listed.size() - mark)));
        return;
    }
    check(desktop.clipboard == code && controls.listed == code);
    check(desktop.presses == 1 + 2 * 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets where the segments are cut and how far apart they come.
    const std::size_t segment = 1 + data[0] * 64u;
    // For example, data[0] = 2 gives 129-byte segments arriving 2 ms apart, and data[0] = 0 gives
    // 1-byte segments at the same instant.
    const int64_t gap = data[0] % 80;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    checkHandled(bytes);

    ArrivalGathering gathering;
    std::string handed;  // everything that came out, in order
    int64_t now = 0;
    const Peer client{0x0A000001, 1};
    for (std::size_t at = 0; at < bytes.size(); at += segment, now += gap) {
        // Gatherings due by now are handed out before the next segment; a segment that take
        // refuses passes straight through.
        for (const auto& done : gathering.due(now)) handed += done.bytes;
        const std::string_view piece = bytes.substr(at, segment);
        if (!gathering.take(client, piece, now)) handed += piece;
    }
    // finish hands out what the client still holds, which must fit KeptBytes, and leaves nothing
    // behind.
    if (const auto left = gathering.finish(client)) {
        check(left->bytes.size() <= ArrivalGathering::KeptBytes);
        handed += left->bytes;
    }
    check(gathering.idle());
    // Content is compared only when no byte went missing on the way.
    if (handed.size() == bytes.size()) check(handed == bytes);  // nothing cut: nothing changed
    return 0;
}
