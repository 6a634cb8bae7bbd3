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
    // An arrival: its line waits for its outcome.  The ticket names it.
    uint64_t arrived(const LocalTime& time, const Text& clientAddress, const Text& code);
    void settle(uint64_t ticket, LogResult result);
    // Every line still without an outcome gets this one (at exit).
    void settleAll(LogResult result);

    // Writes the lines whose turn has come.  True when nothing is left
    // waiting for the file.
    bool flush(LogAppender& file);
    // Lines with an outcome that the file has not taken yet.
    bool waiting() const { return !unwritten_.empty() || (!lines_.empty() && lines_.front().result); }

private:
    struct Line {
        uint64_t ticket;
        LocalTime time;
        Text clientAddress, code;
        std::optional<LogResult> result;
    };
    std::deque<Line> lines_;  // in the order of the arrivals
    Text unwritten_;          // complete lines, in order, that the file refused
    uint64_t nextTicket_ = 1;
};
