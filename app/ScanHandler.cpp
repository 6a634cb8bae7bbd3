#include "ScanHandler.h"

#include <algorithm>

#include "../output/KeySequence.h"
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

}  // namespace

void handleArrival(AppState& state, ScanControls& controls, ScanOutput& output, const char* bytes,
                   std::size_t size) {
    state.arrivalCount += 1;
    if (state.arrivalCount == 1) {
        state.lastText = decodeArrival(bytes, size);
        state.lastPieces = splitFirstPiece(state.lastText, ScanSplitter);
        // An empty text gives no piece: such an arrival is counted and arms the
        // window, but nothing is pasted, keyed or listed.
        if (!state.lastPieces.empty()) {
            const Text& code = state.lastPieces.front();
            output.deliver({code, keysAfterPaste(controls)});
            controls.addHistory(code);
        }
    }
    controls.setTimerPeriod(SuppressionPeriodMs);
}

void handleTick(AppState& state, ScanControls& controls) {
    state.arrivalCount = 0;
    controls.setTimerPeriod(0);
}
