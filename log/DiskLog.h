#pragma once
// The scan log at work: lines are recorded as scans arrive and settle, and
// written after the message that settled them is done, so that writing
// never delays a scan.  While the file refuses them, the lines wait and a
// timer tries again; the owner is told when the log starts and stops failing.
#include <functional>

#include "../base/MainWindowIds.h"
#include "../base/WinHandles.h"
#include "LogFile.h"
#include "ScanLog.h"

class DiskLog {
public:
    static constexpr UINT_PTR TimerId = MainWindowIds::LogRetryTimer;
    static constexpr UINT FlushMessage = MainWindowIds::LogFlush;
    static constexpr UINT RetryMs = 1000;

    // failing(true) when lines start to wait for the file, failing(false)
    // once they are all written.
    DiskLog(HWND owner, Text path, std::function<void(bool failing)> failing);
    ~DiskLog();
    DiskLog(const DiskLog&) = delete;
    DiskLog& operator=(const DiskLog&) = delete;

    void arrived(uint64_t ticket, const Text& clientAddress, std::string_view code);
    void settle(uint64_t ticket, LogResult result);

    void onFlushMessage();  // FlushMessage
    void onTimer() { flush(); }
    // At exit: lines still without an outcome are written as not typed, and
    // the file is tried once more.
    void close();

private:
    void flushSoon();
    void flush();

    HWND owner_;
    LogFile file_;
    ScanLog log_;
    std::function<void(bool)> failing_;
    bool flushPosted_ = false;
    bool failed_ = false;
};
