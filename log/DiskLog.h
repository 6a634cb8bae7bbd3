#pragma once
// The scan log at work: lines are recorded as scans arrive and settle, and
// handed to the writer thread after the message that settled them is done,
// so that writing never delays a scan.  The writer's state comes back as a
// message to the owner window.
#include <chrono>
#include <memory>

#include "../base/MainWindowIds.h"
#include "../base/WinHandles.h"
#include "LogFile.h"
#include "LogWriter.h"
#include "ScanLog.h"

class DiskLog {
public:
    static constexpr UINT FlushMessage = MainWindowIds::LogFlush;
    static constexpr UINT StateMessage = MainWindowIds::LogStateChanged;
    static constexpr std::chrono::milliseconds ExitTime{2000};

    // utf8: lines are written in UTF-8 (logLinesInUtf8), else in the ANSI
    // code page.
    DiskLog(HWND owner, std::shared_ptr<LogFiles> files, bool utf8);
    DiskLog(const DiskLog&) = delete;
    DiskLog& operator=(const DiskLog&) = delete;

    // codePage: what the code's bytes are (ScanJob::codePage).  False when
    // the line is not kept (ScanLog::MaxWaitingLines, or a log closed at the
    // session's end whose writer is still stuck in the file).
    bool arrived(uint64_t ticket, const Text& clientAddress, std::string_view code, uint32_t codePage);
    uint64_t linesNotKept() const { return notKept_; }
    void settle(uint64_t ticket, LogResult result);
    void onFlushMessage();  // FlushMessage
    // StateMessage's parameters, as the writer told them.
    static LogState stateOf(WPARAM wParam, LPARAM lParam) {
        return {wParam != 0, static_cast<uint64_t>(static_cast<ULONG_PTR>(lParam))};
    }
    // At exit and at the end of the session: lines still without an outcome
    // are written as not typed, and everything goes to the log or the side
    // file within ExitTime.  The number of lines lost.  A program that goes
    // on after the session's end (the Restart Manager closes it, or the end
    // is called off) opens the log again at its next arrival; what was lost
    // is then told as dropped.
    uint64_t close(bool sessionEnds = false);

private:
    void startWriter();
    void flushSoon();
    void flush();

    HWND owner_;
    bool utf8_;
    std::shared_ptr<LogFiles> files_;
    ScanLog log_;
    std::unique_ptr<LogWriter> writer_;
    uint64_t droppedBefore_ = 0;  // by the writers before this one, and lost at their close
    bool flushPosted_ = false;
    uint64_t notKept_ = 0;
    bool closed_ = false, reopens_ = false;
};
