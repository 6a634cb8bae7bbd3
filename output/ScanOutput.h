#pragma once
// What the scan path hands to the desktop: one handled scan.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "../base/Text.h"

// The window in front and its process, as the system names them.
struct Foreground {
    uintptr_t window = 0;  // 0: no window is in front
    uint32_t processId = 0;
};

// Why a scan was not typed.
enum class NotTyped {
    NoTarget,        // no window in front, or one of the program's own
    Elevated,        // the window in front runs at a higher integrity level
    ClipboardBusy,   // held open by another program for the whole retry time
    ClipboardFailed, // opened, but the data was refused
    InputRefused,    // SendInput inserted fewer events than it was given
    NeverRead,       // the paste was not read in time
    ClipboardTaken,  // another program replaced the clipboard before the paste
    QueueFull,       // too many scans were already waiting
    Empty,           // nothing came before the first zero byte: there is no code
    TooLong,         // no barcode is that long
    NoMemory,        // the scan could not be held
    WindowChanged,   // another window came to the front before the scan was typed
    WindowClosed,    // the window of its run is gone
    Broken,          // its connection broke before the code was whole
    OutputWrong,     // the "Output" template cannot be read: nothing is sent in another shape
};

// The codes that a kept connection sends in one go, a batch: they all belong
// to the window that was in front when the first of them came, or, if none
// could be typed into then, to the first such window to come to the front.
// While another window is in front, the run's scans wait for theirs.
struct ScanRun {
    Foreground target = {};   // 0: not known yet
    Foreground candidate = {};     // ... the window in front that may become it,
    uint64_t candidateSince = 0;   // in front since then
    std::size_t pending = 0;  // its scans handed on and not settled yet
    uint64_t quietSince = 0;  // when the last of them settled
    bool closedTold = false;  // its window is gone, and the user has heard so
};

struct ScanJob {
    Text code;                       // pasted (or typed) as it is
    std::vector<uint8_t> keysAfter;  // Enter or Tab presses, read when it was handled
    uint64_t ticket = 0;             // the arrival's line in the record, if one is kept
    // What the code's bytes are: 0, the ANSI code page, is pasted as the
    // bytes themselves; any other is carried as Unicode.
    uint32_t codePage = 0;
    // Filled in by the desktop as the scan comes: the scan belongs to the
    // window that was in front then, and waits at most so long from then.
    Foreground target = {};
    uint64_t arrivedAt = 0;
    // A code of a kept connection: it waits for its run's window, and one
    // that is not to be typed takes its turn all the same, so that a flood
    // of such lines holds its sender back as codes do.
    std::shared_ptr<ScanRun> run = nullptr;
    std::optional<NotTyped> refused = std::nullopt;
};

class ScanOutput {
public:
    // Types the scan into the window in front, now or once the scans before
    // it have been read; the outcome is reported when it is known.
    virtual void deliver(ScanJob job) = 0;
    // A scan that is handled but must not be typed: only the outcome is reported.
    virtual void refuse(ScanJob job, NotTyped why) = 0;

protected:
    ~ScanOutput() = default;
};
