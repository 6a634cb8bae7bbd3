#pragma once
// The scan log's bookkeeping: a line per arrival, released in the order of
// the arrivals once each outcome is known.  What becomes of the released
// lines is the writer's (LogWriter).  Free of the platform.
#include <cstdint>

#include "../base/ArrivalOrder.h"
#include "LogRules.h"

class ScanLog {
public:
    // Lines wait behind the oldest scan without an outcome, for at most its
    // time to be typed.  A sender that floods the port with double sends
    // makes a line of each: past this many waiting, they are not kept.
    static constexpr std::size_t MaxWaitingLines = 10000;

    // utf8: the codes come in UTF-8, and the lines are written so.
    explicit ScanLog(bool utf8 = false) : utf8_(utf8) {}
    // An arrival: its line waits for its outcome.  Tickets grow with the
    // arrivals.  False when the line is not kept: too many wait already.
    bool arrived(uint64_t ticket, const LocalTime& time, const Text& clientAddress, const Text& code);
    void settle(uint64_t ticket, LogResult result);
    // Every line still without an outcome gets this one (at exit).
    void settleAll(LogResult result);
    // The lines whose turn has come, complete, in order.
    Text release();

private:
    struct Line {
        LocalTime time;
        Text clientAddress, code;
        LogResult result = LogResult::NotTyped;
    };
    ArrivalOrder<Line> lines_;
    bool utf8_;
};
