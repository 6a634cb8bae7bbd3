#include "DiskLog.h"

#include "../encoding/CodePages.h"

DiskLog::DiskLog(HWND owner, std::shared_ptr<LogFiles> files, bool utf8)
    : owner_(owner), utf8_(utf8), files_(std::move(files)), log_(utf8) {
    startWriter();
}

// A writer counts what it drops from 0: the window is told the run's whole.
void DiskLog::startWriter() {
    const HWND owner = owner_;
    const uint64_t before = droppedBefore_;
    writer_ = std::make_unique<LogWriter>(files_, utf8_ ? Utf8CodePage : GetACP(), [owner, before](LogState state) {
        PostMessageA(owner, StateMessage, state.failing, static_cast<LPARAM>(before + state.dropped));
    });
}

bool DiskLog::arrived(uint64_t ticket, const Text& clientAddress, std::string_view code, uint32_t codePage) {
    if (closed_ && reopens_) {
        // Its old writer may still be stuck in a call on the same files.
        if (!writer_->threadEnded()) {
            ++notKept_;
            return false;
        }
        closed_ = false;
        startWriter();
        // After whatever the closed one told: nothing fails as yet.
        PostMessageA(owner_, StateMessage, FALSE, static_cast<LPARAM>(droppedBefore_));
    }
    // A code in another code page than the log's (a code over HTTP is UTF-8
    // whatever Encoding says) is written in the log's.
    const Text line = utf8_                         ? utf8Of(utf16Of(code, codePage))
                      : codePage == AnsiCodePage ? Text(code)
                                                 : ansiOf(utf16Of(code, codePage));
    const bool kept = log_.arrived(ticket, localTimeNow(), clientAddress, line);
    if (!kept) ++notKept_;
    return kept;
}

void DiskLog::settle(uint64_t ticket, LogResult result) {
    log_.settle(ticket, result);
    flushSoon();
}

void DiskLog::flushSoon() {
    if (flushPosted_) return;
    flushPosted_ = PostMessageA(owner_, FlushMessage, 0, 0) != FALSE;
    if (!flushPosted_) flush();
}

void DiskLog::onFlushMessage() {
    flushPosted_ = false;
    flush();
}

void DiskLog::flush() {
    if (closed_) return;
    if (Text lines = log_.release(); !lines.empty()) writer_->post(std::move(lines));
}

uint64_t DiskLog::close(bool sessionEnds) {
    if (closed_) return 0;
    log_.settleAll(LogResult::NotTyped);
    flush();
    closed_ = true;
    const uint64_t lost = writer_->finish(ExitTime);
    reopens_ = sessionEnds;
    if (sessionEnds) {
        droppedBefore_ += writer_->dropped() + lost;
        if (lost) PostMessageA(owner_, StateMessage, FALSE, static_cast<LPARAM>(droppedBefore_));
    }
    return lost;
}
