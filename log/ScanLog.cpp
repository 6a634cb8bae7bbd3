/*
 * Keeps each arrival's line in ArrivalOrder under its ticket, sets its outcome when settled, and
 * turns released lines into CSV text with logLine in this run's encoding.
 */
#include "ScanLog.h"

bool ScanLog::arrived(uint64_t ticket, const LocalTime& time, const Text& clientAddress, const Text& code) {
    // At MaxWaitingLines the arrival gets no line, and the false result tells the caller so.
    if (lines_.size() >= MaxWaitingLines) return false;
    lines_.add(ticket, {time, clientAddress, code});
    return true;
}

void ScanLog::settle(uint64_t ticket, LogResult result) {
    if (Line* line = lines_.settle(ticket)) line->result = result;
}

void ScanLog::settleAll(LogResult result) {
    lines_.settleAll([result](Line& line) { line.result = result; });
}

Text ScanLog::release() {
    Text lines;
    lines_.release([this, &lines](Line line) {
        lines += logLine(line.time, line.clientAddress, line.result, line.code, utf8_);
    });
    return lines;
}
