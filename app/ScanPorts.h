#pragma once
// What scan handling needs of the world, as small interfaces: the controls of
// the main window, the record of arrivals, and the desktop
// (output/ScanOutput.h).  The program
// passes the Win32 ones; tests pass fakes.
#include <cstdint>

#include "../base/Text.h"
#include "../net/AddressText.h"
#include "../output/ScanOutput.h"

class ScanControls {
public:
    virtual Text repeatCountText() = 0;        // 编辑框按键次数
    virtual bool enterChecked() = 0;           // 单选框E
    virtual bool tabChecked() = 0;             // 单选框T
    // 列表框1: the entry of the arrival with this ticket, shown once the
    // scan's outcome is known.  codePage: what the code's bytes are.
    virtual void addHistory(const Text& code, uint32_t codePage, uint64_t ticket) = 0;
    virtual int64_t nowMs() = 0;  // the clock the suppression windows run by
protected:
    ~ScanControls() = default;
};

// The record of every arrival of 服务器1, with the code as it would be typed
// (the scan log, when one is kept).  It hands out the arrival's ticket, which
// names it until its outcome: a dropped arrival is settled at once, a handled
// one carries the ticket to its history entry and to the desktop.
class ScanRecord {
public:
    virtual uint64_t recordArrival(const Peer& client, std::string_view code, uint32_t codePage, bool dropped) = 0;

protected:
    ~ScanRecord() = default;
};
