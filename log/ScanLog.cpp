#include "ScanLog.h"

#include <algorithm>

void ScanLog::arrived(uint64_t ticket, const LocalTime& time, const Text& clientAddress, const Text& code) {
    lines_.add(ticket, {time, clientAddress, code});
}

void ScanLog::settle(uint64_t ticket, LogResult result) {
    if (Line* line = lines_.settle(ticket)) line->result = result;
}

void ScanLog::settleAll(LogResult result) {
    lines_.settleAll([result](Line& line) { line.result = result; });
}

bool ScanLog::flush(LogAppender& file) {
    lines_.release([this](Line line) { unwritten_ += logLine(line.time, line.clientAddress, line.result, line.code); });
    if (!unwritten_.empty()) {
        const std::size_t written = std::min(file.append(unwritten_), unwritten_.size());
        unwritten_.erase(0, written);
    }
    return unwritten_.empty();
}
