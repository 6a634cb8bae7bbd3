#include "DiskLog.h"

#include "../encoding/CodePages.h"

DiskLog::DiskLog(HWND owner, std::shared_ptr<LogFiles> files, bool utf8)
    : owner_(owner), utf8_(utf8), log_(utf8), writer_(std::move(files), utf8 ? Utf8CodePage : GetACP(), [owner](LogState state) {
          PostMessageA(owner, StateMessage, state.failing, static_cast<LPARAM>(state.dropped));
      }) {}

bool DiskLog::arrived(uint64_t ticket, const Text& clientAddress, std::string_view code, uint32_t codePage) {
    const bool kept =
        log_.arrived(ticket, localTimeNow(), clientAddress, utf8_ ? utf8Of(utf16Of(code, codePage)) : Text(code));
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
    if (Text lines = log_.release(); !lines.empty()) writer_.post(std::move(lines));
}

uint64_t DiskLog::close() {
    if (closed_) return 0;
    closed_ = true;
    log_.settleAll(LogResult::NotTyped);
    flush();
    return writer_.finish(ExitTime);
}
