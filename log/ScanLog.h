#pragma once
// The scan log's bookkeeping: a line per arrival, written in the order of
// the arrivals once each outcome is known, and kept in memory, in order,
// for as long as the file cannot be written.  Nothing is ever dropped.
// Free of the platform: the file is whatever appends bytes.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "../base/ArrivalOrder.h"
#include "LogRules.h"

class LogAppender {
public:
    // Appends bytes at the file's end; the number written (0 when the file
    // cannot be opened or written now).
    virtual std::size_t append(std::string_view bytes) = 0;

protected:
    ~LogAppender() = default;
};

class ScanLog {
public:
    // An arrival: its line waits for its outcome.  Tickets grow with the arrivals.
    void arrived(uint64_t ticket, const LocalTime& time, const Text& clientAddress, const Text& code);
    void settle(uint64_t ticket, LogResult result);
    // Every line still without an outcome gets this one (at exit).
    void settleAll(LogResult result);

    // Writes the lines whose turn has come.  True when nothing is left
    // waiting for the file.
    bool flush(LogAppender& file);
    // Lines with an outcome that the file has not taken yet.
    bool waiting() const { return !unwritten_.empty() || lines_.frontSettled(); }

private:
    struct Line {
        LocalTime time;
        Text clientAddress, code;
        LogResult result = LogResult::NotTyped;
    };
    ArrivalOrder<Line> lines_;
    Text unwritten_;  // complete lines, in order, that the file refused
};
