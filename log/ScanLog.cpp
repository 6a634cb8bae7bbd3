#include "ScanLog.h"

#include <algorithm>

uint64_t ScanLog::arrived(const LocalTime& time, const Text& clientAddress, const Text& code) {
    lines_.push_back({nextTicket_, time, clientAddress, code, std::nullopt});
    return nextTicket_++;
}

void ScanLog::settle(uint64_t ticket, LogResult result) {
    // Tickets grow with the arrivals, so the line is found by its offset.
    if (lines_.empty() || ticket < lines_.front().ticket) return;
    const uint64_t offset = ticket - lines_.front().ticket;
    if (offset < lines_.size()) lines_[static_cast<std::size_t>(offset)].result = result;
}

void ScanLog::settleAll(LogResult result) {
    for (Line& line : lines_)
        if (!line.result) line.result = result;
}

bool ScanLog::flush(LogAppender& file) {
    while (!lines_.empty() && lines_.front().result) {
        const Line& line = lines_.front();
        unwritten_ += logLine(line.time, line.clientAddress, *line.result, line.code);
        lines_.pop_front();
    }
    if (!unwritten_.empty()) {
        const std::size_t written = std::min(file.append(unwritten_), unwritten_.size());
        unwritten_.erase(0, written);
    }
    return unwritten_.empty();
}
