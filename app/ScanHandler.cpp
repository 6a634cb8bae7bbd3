#include "ScanHandler.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include "../encoding/Utf8.h"
#include "../output/KeySequence.h"
#include "../output/OutputTemplate.h"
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

// Of a code too long, what the cap keeps, without a character it cuts.
std::string_view capped(std::string_view code) { return utf8Start(code, MaxCodeBytes); }

// The code before the splitter, and the code page it is read in.  In UTF-8
// the splitter (ASCII) is found byte for byte: no byte of a longer
// character is ASCII.  In a code page it is found only where a character
// starts, stepping over double-byte characters.
std::pair<std::string_view, uint32_t> splitCode(const CodeEncoding& encoding, std::string_view text) {
    const std::string_view inUtf8 = text.substr(0, text.find(ScanSplitter));
    const uint32_t codePage = codePageOf(encoding, capped(inUtf8));
    return {codePage == Utf8CodePage ? inUtf8 : firstPiece(text, ScanSplitter), codePage};
}

// A code as every place it goes names it: the bytes before the first zero
// and the splitter, of a code too long for a barcode only the start, and
// the code page its bytes are read in.  The splitter and the cap work on
// the bytes as they came.
struct Arrived {
    std::string_view text;  // up to the first zero byte
    Text shortened;         // the start of a code too long
    std::string_view kept;  // what is listed, typed and recorded
    bool tooLong = false;
    uint32_t codePage = AnsiCodePage;

    Arrived(const AppState& state, std::string_view bytes, bool cut) : text(decodedView(bytes)) {
        std::string_view code = text;
        if (cut)
            codePage = codePageOf(state.options.encoding, capped(text));
        else
            std::tie(code, codePage) = splitCode(state.options.encoding, text);
        keep(code, cut, state.options.codePage);
    }
    // A code that is UTF-8 whatever Encoding says, and no splitter in it.
    explicit Arrived(std::string_view utf8) : text(decodedView(utf8)), codePage(Utf8CodePage) {
        keep(text, false, {});
    }

private:
    // facts: of the code page codes not in UTF-8 are read in.
    void keep(std::string_view code, bool cut, const CodePageFacts& facts) {
        tooLong = cut || code.size() > MaxCodeBytes;
        if (tooLong) shortened = listedStart(code, codePage, facts);
        kept = tooLong ? std::string_view(shortened) : code;
    }
};

// The code as it is typed and listed: each group separator as "GS" says,
// in the code's own code page.  The record keeps it as it came.
Text typedCode(const ScanOptions& options, const Arrived& arrived) {
    const std::optional<Text>& text = options.groupSeparator;
    return withGroupSeparators(arrived.kept, text && arrived.codePage != Utf8CodePage
                                                 ? std::optional(options.groupSeparatorInCodePage)
                                                 : text);
}

// An admitted arrival is listed, and typed or refused.
void passOn(const ScanOptions& options, ScanControls& controls, ScanRecord& record, ScanOutput& output,
            const Arrived& arrived, const Peer& client, bool broken, const std::shared_ptr<ScanRun>& run = nullptr) {
    const uint64_t ticket = record.recordArrival(client, arrived.kept, arrived.codePage, false);
    ScanJob job{.code = {}, .keysAfter = {}, .ticket = ticket, .codePage = arrived.codePage, .run = run};
    std::optional<NotTyped> refused;
    // An empty text gives no piece: such an arrival opens the window, but
    // nothing is typed or listed.
    if (arrived.text.empty()) refused = NotTyped::Empty;
    try {
        if (!refused) {
            job.code = typedCode(options, arrived);
            controls.addHistory(job.code, job.codePage, job.ticket);
            if (arrived.tooLong)
                refused = NotTyped::TooLong;
            else if (broken)
                refused = NotTyped::Broken;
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
                   std::string_view bytes, const Peer& client, bool broken) {
    // The record names dropped arrivals by their code too.
    const Arrived arrived(state, bytes, false);
    if (!state.suppression.admit(client.ip, controls.nowMs())) {
        record.recordArrival(client, arrived.kept, arrived.codePage, true);
        return;
    }
    passOn(state.options, controls, record, output, arrived, client, broken);
}

void handleRequestCode(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                       std::string_view code, const Peer& client) {
    const Arrived arrived(code);
    if (!state.suppression.admitCode(client.ip, arrived.kept, controls.nowMs())) {
        record.recordArrival(client, arrived.kept, arrived.codePage, true);
        return;
    }
    passOn(state.options, controls, record, output, arrived, client, false);
}

void handleLine(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                const LineFramer::Line& line, const Peer& client, const std::shared_ptr<ScanRun>& run) {
    const Arrived arrived(state, line.bytes, line.tooLong);
    // A piece cut short is always told: the user must know a scan may be missing.
    if (!line.broken && !state.suppression.admitCode(client.ip, arrived.kept, controls.nowMs())) {
        record.recordArrival(client, arrived.kept, arrived.codePage, true);
        return;
    }
    passOn(state.options, controls, record, output, arrived, client, line.broken, run);
}
