#include "LogWriter.h"

#include <algorithm>

using Clock = std::chrono::steady_clock;

// Everything the thread uses, kept alive by the thread itself.
struct LogWriter::Core {
    std::shared_ptr<LogFiles> files;
    std::function<void(LogState)> changed;
    std::mutex mutex;
    std::condition_variable wake, ended;
    Text waiting;               // complete lines, in order, not written yet
    uint64_t inFlight = 0;      // lines the thread is writing right now
    std::size_t inFlightBytes = 0;
    Clock::time_point callStarted;
    bool sideHasLines = true;   // until the first look finds none (thread only)
    uint64_t sideOffset = 0;    // how much of the side file is in the log (thread only)
    uint64_t dropped = 0;
    LogState state;
    bool stopping = false, finished = false;
    bool abandoned = false;  // the exit gave up waiting: no file call is started any more
    Clock::time_point deadline;

    void run();
    bool mergeSide();
    bool writeOut(std::unique_lock<std::mutex>& lock);
    void spill(std::unique_lock<std::mutex>& lock);
    bool saveToSide(std::unique_lock<std::mutex>& lock);
    void report(bool failing);
    // The lines taken out of `waiting` for a file call without the lock.
    Text take(std::unique_lock<std::mutex>& lock);
    void putBack(std::unique_lock<std::mutex>& lock, Text rest);
};

uint64_t lineCount(std::string_view bytes) { return static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n')); }

LogWriter::LogWriter(std::shared_ptr<LogFiles> files, std::function<void(LogState)> changed)
    : core_(std::make_shared<Core>()) {
    core_->files = std::move(files);
    core_->changed = std::move(changed);
    thread_ = std::thread([core = core_] { core->run(); });
}

LogWriter::~LogWriter() {
    if (thread_.joinable()) finish(std::chrono::milliseconds(0));
}

void LogWriter::post(Text lines) {
    std::optional<LogState> stuck;
    {
        const std::lock_guard<std::mutex> lock(core_->mutex);
        if (core_->stopping) return;
        // Neither the log nor the side file takes them: what is kept is
        // bounded, and what is not is counted.
        if (core_->waiting.size() + core_->inFlightBytes + lines.size() > CapBytes) {
            core_->dropped += lineCount(lines);
            return;
        }
        core_->waiting += lines;
        // A file call that does not return (a share whose server has gone)
        // is a failure too, told as soon as a line has to wait for it.
        if (core_->inFlight && !core_->state.failing && Clock::now() - core_->callStarted > RetryInterval) {
            core_->state.failing = true;
            stuck = core_->state;
        }
    }
    if (stuck && core_->changed) core_->changed(*stuck);
    core_->wake.notify_one();
}

uint64_t LogWriter::finish(std::chrono::milliseconds within) {
    std::unique_lock<std::mutex> lock(core_->mutex);
    core_->stopping = true;
    core_->deadline = Clock::now() + within;
    core_->wake.notify_one();
    // A little longer than the thread's own deadline: its last try may be
    // under way as the time runs out.
    const bool ended = core_->ended.wait_for(lock, within + std::chrono::milliseconds(250), [&] { return core_->finished; });
    const uint64_t lost = lineCount(core_->waiting) + (ended ? 0 : core_->inFlight);
    core_->abandoned = !ended;
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();  // blocked in the system: it keeps what it uses
    return lost;
}

void LogWriter::Core::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        const bool exiting = stopping;
        bool done = writeOut(lock);
        if (abandoned) return;  // what it holds is counted as lost already
        if (exiting) {
            if (!done) done = saveToSide(lock);
            if (abandoned) return;
            if (done || Clock::now() >= deadline) {
                finished = true;
                ended.notify_all();
                return;
            }
            wake.wait_for(lock, std::chrono::milliseconds(100));
            continue;
        }
        if (!done) spill(lock);
        lock.unlock();
        report(!done);
        lock.lock();
        if (done)
            wake.wait(lock, [&] { return stopping || !waiting.empty(); });
        else
            wake.wait_for(lock, RetryInterval, [&] { return stopping; });
    }
}

Text LogWriter::Core::take(std::unique_lock<std::mutex>& lock) {
    Text batch;
    batch.swap(waiting);
    inFlight = lineCount(batch);
    inFlightBytes = batch.size();
    callStarted = Clock::now();
    lock.unlock();
    return batch;
}

void LogWriter::Core::putBack(std::unique_lock<std::mutex>& lock, Text rest) {
    lock.lock();
    inFlight = 0;
    inFlightBytes = 0;
    if (!rest.empty()) waiting.insert(0, rest);
}

// The side file's lines are older than any in memory: they go first.
bool LogWriter::Core::writeOut(std::unique_lock<std::mutex>& lock) {
    if (sideHasLines) {
        lock.unlock();
        const bool merged = mergeSide();
        lock.lock();
        if (!merged) return false;
    }
    if (waiting.empty()) return true;
    Text batch = take(lock);
    const std::size_t written = std::min(files->appendLog(batch), batch.size());
    batch.erase(0, written);
    const bool all = batch.empty();
    putBack(lock, std::move(batch));
    return all;  // lines posted meanwhile are the next round's
}

bool LogWriter::Core::mergeSide() {
    for (;;) {
        {
            // At exit, a long merge stops at the deadline: the rest stays in
            // the side file.
            const std::lock_guard<std::mutex> lock(mutex);
            if (abandoned || (stopping && Clock::now() >= deadline)) return false;
        }
        const std::optional<Text> chunk = files->readSide(sideOffset, MergeChunk);
        if (!chunk) return false;
        if (chunk->empty()) {
            if (!files->removeSide()) return false;
            sideHasLines = false;
            sideOffset = 0;
            return true;
        }
        // Whole lines only, so that no character is cut between two writes.
        const std::size_t lines = chunk->rfind('\n') + 1;
        const std::string_view whole(chunk->data(), lines ? lines : chunk->size());
        const std::size_t written = std::min(files->appendLog(whole), whole.size());
        sideOffset += written;
        if (written < whole.size()) return false;
    }
}

// Too much waits for a log that refuses it: it moves to the side file,
// which keeps its order behind what is there already.
void LogWriter::Core::spill(std::unique_lock<std::mutex>& lock) {
    if (waiting.size() <= SpillBytes) return;
    Text batch = take(lock);
    const bool saved = files->appendSide(batch);
    if (saved) {
        sideHasLines = true;
        batch.clear();
    }
    putBack(lock, std::move(batch));
}

// At exit, what the log did not take goes to the side file.  Of a side
// file that was partly merged, only the rest may stay.
bool LogWriter::Core::saveToSide(std::unique_lock<std::mutex>& lock) {
    if (waiting.empty() && sideOffset == 0) return true;
    Text batch = take(lock);
    if (sideOffset > 0 && files->dropSidePrefix(sideOffset)) sideOffset = 0;
    const bool saved = sideOffset == 0 && (batch.empty() || files->appendSide(batch));
    if (saved) batch.clear();
    putBack(lock, std::move(batch));
    return saved;
}

void LogWriter::Core::report(bool failing) {
    LogState now;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        now = {failing, dropped};
        if (now == state) return;
        state = now;
    }
    if (changed) changed(now);
}
