#include "ScanHandler.h"

#include <algorithm>
#include <optional>

#include "../output/KeySequence.h"
#include "ScanLimits.h"
#include "ScanRules.h"

namespace {

// The Enter and Tab presses after the paste, as the controls say now.
std::vector<uint8_t> keysAfterPaste(ScanControls& controls) {
    std::vector<uint8_t> keys;
    const int32_t presses = std::min(repeatCount(controls.repeatCountText()), MaxPressesPerScan);
    for (int32_t i = 1; i <= presses; ++i) {
        // Both buttons are read afresh every time: the user may switch meanwhile.
        if (controls.enterChecked()) keys.push_back(vk::Enter);
        if (controls.tabChecked()) keys.push_back(vk::Tab);
    }
    return keys;
}

// An admitted arrival is listed, and typed or refused.  Of a code too long
// for a barcode, kept is the start that is listed.
void passOn(const AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
            std::string_view text, std::string_view kept, bool tooLong, const Peer& client) {
    const uint64_t ticket = record.recordArrival(client, kept, false);
    ScanJob job{.code = {}, .keysAfter = {}, .typeIt = state.options.typeScans, .ticket = ticket};
    std::optional<NotTyped> refused;
    // An empty text gives no piece: such an arrival opens the window, but
    // nothing is typed or listed.
    if (text.empty()) refused = NotTyped::Empty;
    try {
        if (!refused) {
            job.code = Text(kept);
            controls.addHistory(job.code, job.ticket);
            if (tooLong)
                refused = NotTyped::TooLong;
            else
                job.keysAfter = keysAfterPaste(controls);
        }
    } catch (const std::exception&) {
        refused = NotTyped::NoMemory;
    }
    // Outside the catch: once handed on, the scan's outcome is the desktop's
    // to report, once.
    if (refused)
        output.refuse(std::move(job), *refused);
    else
        output.deliver(std::move(job));
}

}  // namespace

void handleArrival(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                   std::string_view bytes, const Peer& client) {
    // The code as it would be typed, for dropped arrivals too: the record
    // names every arrival by it.  Of a code too long for a barcode only the
    // start is kept, anywhere.
    const std::string_view text = decodedView(bytes);
    const std::string_view code = firstPiece(text, ScanSplitter);
    const bool tooLong = code.size() > MaxCodeBytes;
    const Text shortened = tooLong ? listedStart(code) : Text();
    const std::string_view kept = tooLong ? std::string_view(shortened) : code;

    if (!state.suppression.admit(client.ip, controls.nowMs())) {
        record.recordArrival(client, kept, true);
        return;
    }
    passOn(state, controls, record, output, text, kept, tooLong, client);
}
