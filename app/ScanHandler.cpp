#include "ScanHandler.h"

#include <algorithm>

#include "../net/AddressText.h"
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
void passOn(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output, std::string_view text,
            std::string_view kept, bool tooLong, const Text& clientAddress) {
    ScanJob job{Text(kept), {}, state.options.typeScans, record.recordArrival(clientAddress, kept, false)};
    // An empty text gives no piece: such an arrival opens the window, but
    // nothing is typed or listed.
    if (text.empty()) {
        state.lastText.clear();
        state.lastPieces.clear();
        output.refuse(std::move(job), NotTyped::Empty);
        return;
    }
    state.lastText = tooLong ? job.code : Text(text);
    state.lastPieces = {job.code};
    controls.addHistory(job.code, job.ticket);
    if (tooLong) {
        output.refuse(std::move(job), NotTyped::TooLong);
        return;
    }
    job.keysAfter = keysAfterPaste(controls);
    output.deliver(std::move(job));
}

}  // namespace

void handleArrival(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                   std::string_view bytes, const Text& clientAddress) {
    // The code as it would be typed, for dropped arrivals too: the record
    // names every arrival by it.  Of a code too long for a barcode only the
    // start is kept, anywhere.
    const std::string_view text = decodedView(bytes);
    const std::string_view code = firstPiece(text, ScanSplitter);
    const bool tooLong = code.size() > MaxCodeBytes;
    const Text shortened = tooLong ? listedStart(code) : Text();
    const std::string_view kept = tooLong ? std::string_view(shortened) : code;

    const int64_t now = controls.nowMs();
    // A window past its time is closed here as well as at the tick: a busy
    // message queue holds timer messages back.
    state.suppression.closeDue(now);
    const bool noWindowOpen = state.suppression.idle();
    if (!state.suppression.admit(peerOf(clientAddress), now)) {
        record.recordArrival(clientAddress, kept, true);
        return;
    }
    passOn(state, controls, record, output, text, kept, tooLong, clientAddress);
    // The timer runs while any window is open; it is only started here when
    // it was idle, so that the windows already open keep their phase.  The
    // keys go first: the tick is not due for a while.
    if (noWindowOpen) controls.setTimerPeriod(SuppressionWindows::PeriodMs);
}

void handleTick(AppState& state, ScanControls& controls) {
    const int64_t now = controls.nowMs();
    state.suppression.closeDue(now + TickSlackMs);
    controls.setTimerPeriod(state.suppression.nextCloseIn(now));
}
