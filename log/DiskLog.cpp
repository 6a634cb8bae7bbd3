#include "DiskLog.h"

DiskLog::DiskLog(HWND owner, Text path, std::function<void(bool failing)> failing)
    : owner_(owner), file_(std::move(path)), failing_(std::move(failing)) {}

DiskLog::~DiskLog() { KillTimer(owner_, TimerId); }

void DiskLog::arrived(uint64_t ticket, const Text& clientAddress, std::string_view code) {
    log_.arrived(ticket, localTimeNow(), clientAddress, Text(code));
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

void DiskLog::close() {
    log_.settleAll(LogResult::NotTyped);
    flush();
    KillTimer(owner_, TimerId);
}

void DiskLog::flush() {
    const bool written = log_.flush(file_);
    if (written) {
        KillTimer(owner_, TimerId);
    } else {
        SetTimer(owner_, TimerId, RetryMs, nullptr);
    }
    if (written == failed_) {
        failed_ = !written;
        if (failing_) failing_(failed_);
    }
}
