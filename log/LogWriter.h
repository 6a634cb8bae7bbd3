#pragma once
// The scan log's one writer thread.  The window thread only hands over
// finished lines and is told the outcome; all file work (opening, writing,
// the side file) happens here, so a log on a share whose server has gone
// away delays nothing but later lines.  Lines are written in order, each
// exactly once.  While the log refuses them they wait in memory; past
// SpillBytes they move to the side file beside the log, and past CapBytes
// (with no side file either) new lines are dropped and counted.  At the next
// start, and whenever the log can be written again, the side file's lines go
// first, those a merge cut short had written already left out.  Every file
// call is watched: one that does not return is told as a failure while it
// lasts.  Free of the platform: the files are an interface.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "../base/Text.h"

// Lines come in a code page: UTF-8 (65001) or an ANSI one, by its number.
class LogFiles {
public:
    // The log: appends lines at its end, converted into the log's own
    // encoding (a new or empty file is made in this run's and gets the
    // header first; a file that ends inside a line gets a line end first).
    // The number of bytes of `lines` written, whole lines; 0 when it cannot
    // be written now.
    virtual std::size_t appendLog(std::string_view lines, uint32_t codePage) = 0;
    // The log's last bytes, at most `most`, as they are: empty when there
    // is no log, nothing when it cannot be read now.
    virtual std::optional<Text> logEnd(std::size_t most) = 0;
    // Lines as appendLog would write them into the log logEnd last read.
    virtual Text asInLog(std::string_view lines, uint32_t codePage) = 0;
    // The side file: appends all of the lines, or nothing.  A new one begins
    // with sideFileFirstLine(codePage); one whose first line names another
    // encoding gets the lines in its own.
    virtual bool appendSide(std::string_view lines, uint32_t codePage) = 0;
    // Up to `most` bytes of the side file from `offset`: empty at its end or
    // when there is none, nothing when it cannot be read now.
    virtual std::optional<Text> readSide(uint64_t offset, std::size_t most) = 0;
    // Ends the side file (after all of it was merged): true once it is gone.
    virtual bool removeSide() = 0;
    // The side file keeps its first `head` bytes and what follows `offset`
    // (what was not merged yet), whole at every moment.  True when done.
    virtual bool dropSidePrefix(uint64_t head, uint64_t offset) = 0;

protected:
    ~LogFiles() = default;
};

struct LogState {
    bool failing = false;      // lines wait for the log
    uint64_t dropped = 0;      // lines lost since the start, for want of room
    bool operator==(const LogState&) const = default;
};

class LogWriter {
public:
    static constexpr std::size_t SpillBytes = 8u << 20;
    static constexpr std::size_t CapBytes = 16u << 20;
    static constexpr std::size_t MergeChunk = 1u << 20;
    // Enough of the log's end for its last line and many before it.
    static constexpr std::size_t LogEndBytes = 64u << 10;
    static constexpr std::chrono::milliseconds RetryInterval{1000};

    // linesCodePage: what the posted lines are in.  changed is called with
    // every change of the state, in order, from any of the writer's threads
    // (and from post), under the writer's lock: it must only hand the state
    // on.  The files are the thread's as long as it runs: a thread still
    // blocked in a file call at exit is left behind, with what it uses.
    LogWriter(std::shared_ptr<LogFiles> files, uint32_t linesCodePage, std::function<void(LogState)> changed);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Complete lines, in order.  Never waits for the file.
    void post(Text lines);
    // At exit: everything waiting goes to the log or, failing that, to the
    // side file, for at most `within`.  The number of lines that were
    // written nowhere (they are lost).  Nothing is written after.
    uint64_t finish(std::chrono::milliseconds within);
    // After finish: the thread has returned, even one the exit gave up on.
    bool threadEnded() const;
    // The lines dropped for want of room so far.
    uint64_t dropped() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
    std::thread thread_, watch_;
};
