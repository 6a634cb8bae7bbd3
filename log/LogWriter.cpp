#include "LogWriter.h"

#include <algorithm>
#include <atomic>

#include "LogRules.h"

using Clock = std::chrono::steady_clock;

// Everything the threads use, kept alive by the threads themselves.
struct LogWriter::Core {
    std::shared_ptr<LogFiles> files;
    uint32_t linesCodePage = 0;
    std::function<void(LogState)> changed;
    std::mutex mutex;
    std::condition_variable wake, ended, watched;
    Text waiting;               // complete lines, in order, not written yet
    uint64_t inFlight = 0;      // lines the thread is writing right now
    std::size_t inFlightBytes = 0;
    // The file call under way, for the watch: numbered, so that the next
    // call is never taken for one that went on too long.
    bool inCall = false;
    uint64_t calls = 0;
    Clock::time_point callStarted;
    // The side file (thread only): whether it may hold lines; once looked
    // at, its lines' encoding, where they begin, and how far the log has them.
    bool sideHasLines = true;
    bool sideKnown = false;
    uint32_t sideCodePage = 0;
    uint64_t sideBegin = 0, sideOffset = 0;
    uint64_t dropped = 0;
    bool refused = false;  // the last round left lines waiting
    bool hung = false;     // the call under way has gone on too long
    LogState state;
    bool stopping = false, finished = false, watchEnds = false;
    std::atomic<bool> threadEnded{false};  // no file call of this writer is under way or to come
    bool abandoned = false;  // the exit gave up waiting: no file call is started any more
    Clock::time_point deadline;

    void run();
    void work();
    void watch();
    template <typename Call>
    auto fileCall(Call call);
    bool writeOut(std::unique_lock<std::mutex>& lock);
    bool mergeSide();
    bool findSide();
    bool pastDeadline();
    void spill(std::unique_lock<std::mutex>& lock);
    bool saveToSide(std::unique_lock<std::mutex>& lock);
    // Under the lock, so that the window gets the states in their order.
    void tellLocked();
    // The lines taken out of `waiting` for a file call without the lock.
    Text take(std::unique_lock<std::mutex>& lock);
    void putBack(std::unique_lock<std::mutex>& lock, Text rest);
};

LogWriter::LogWriter(std::shared_ptr<LogFiles> files, uint32_t linesCodePage, std::function<void(LogState)> changed)
    : core_(std::make_shared<Core>()) {
    core_->files = std::move(files);
    core_->linesCodePage = linesCodePage;
    core_->changed = std::move(changed);
    thread_ = std::thread([core = core_] { core->run(); });
    watch_ = std::thread([core = core_] { core->watch(); });
}

LogWriter::~LogWriter() {
    if (thread_.joinable()) finish(std::chrono::milliseconds(0));
}

void LogWriter::post(Text lines) {
    {
        const std::lock_guard<std::mutex> lock(core_->mutex);
        if (core_->stopping) return;
        // Neither the log nor the side file takes them: what is kept is
        // bounded, and what is not is counted, and told at once.
        if (core_->waiting.size() + core_->inFlightBytes + lines.size() > CapBytes) {
            core_->dropped += recordCount(lines);
            core_->tellLocked();
            return;
        }
        core_->waiting += lines;
    }
    core_->wake.notify_one();
}

bool LogWriter::threadEnded() const { return core_->threadEnded; }

uint64_t LogWriter::dropped() const {
    const std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->dropped;
}

uint64_t LogWriter::finish(std::chrono::milliseconds within) {
    std::unique_lock<std::mutex> lock(core_->mutex);
    core_->stopping = true;
    core_->deadline = Clock::now() + within;
    core_->wake.notify_one();
    // A little longer than the thread's own deadline: its last try may be
    // under way as the time runs out.
    const bool ended = core_->ended.wait_for(lock, within + std::chrono::milliseconds(250), [&] { return core_->finished; });
    const uint64_t lost = recordCount(core_->waiting) + (ended ? 0 : core_->inFlight);
    core_->abandoned = !ended;
    core_->watchEnds = true;
    lock.unlock();
    core_->watched.notify_all();
    watch_.join();
    if (ended)
        thread_.join();
    else
        thread_.detach();  // blocked in the system: it keeps what it uses
    return lost;
}

void LogWriter::Core::run() {
    work();
    threadEnded = true;
}

void LogWriter::Core::work() {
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
        refused = !done;
        tellLocked();
        if (done)
            wake.wait(lock, [&] { return stopping || !waiting.empty(); });
        else
            wake.wait_for(lock, RetryInterval, [&] { return stopping; });
    }
}

// A call that has not returned after RetryInterval (a share whose server
// has gone) is a failure, told while it lasts, whether lines wait or the
// side file is being merged.
void LogWriter::Core::watch() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!watchEnds) {
        if (!inCall) {
            watched.wait(lock);
            continue;
        }
        const uint64_t call = calls;
        const auto over = [&] { return watchEnds || !inCall || calls != call; };
        if (watched.wait_until(lock, callStarted + RetryInterval, over)) continue;
        hung = true;
        tellLocked();
        watched.wait(lock, over);
    }
}

// A writer the exit gave up on starts no call after the one it was stuck
// in: what it holds is counted as lost, and a log opened again since may
// be at work on the same files.  Such a call fails.
template <typename Call>
auto LogWriter::Core::fileCall(Call call) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (abandoned) return decltype(call()){};
        inCall = true;
        ++calls;
        callStarted = Clock::now();
    }
    watched.notify_one();
    auto result = call();
    {
        // What the call brought is told by the round that made it.
        const std::lock_guard<std::mutex> lock(mutex);
        inCall = false;
        hung = false;
    }
    watched.notify_one();
    return result;
}

Text LogWriter::Core::take(std::unique_lock<std::mutex>& lock) {
    Text batch;
    batch.swap(waiting);
    inFlight = recordCount(batch);
    inFlightBytes = batch.size();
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
    const std::size_t written = std::min(fileCall([&] { return files->appendLog(batch, linesCodePage); }), batch.size());
    batch.erase(0, written);
    const bool all = batch.empty();
    putBack(lock, std::move(batch));
    return all;  // lines posted meanwhile are the next round's
}

// At exit, a long merge stops at the deadline: the rest stays in the side file.
bool LogWriter::Core::pastDeadline() {
    const std::lock_guard<std::mutex> lock(mutex);
    return abandoned || (stopping && Clock::now() >= deadline);
}

bool LogWriter::Core::mergeSide() {
    if (!sideKnown && !findSide()) return false;
    for (;;) {
        if (pastDeadline()) return false;
        const std::optional<Text> chunk = fileCall([&] { return files->readSide(sideOffset, MergeChunk); });
        if (!chunk) return false;
        if (chunk->empty()) {
            if (!fileCall([&] { return files->removeSide(); })) return false;
            sideHasLines = false;
            sideKnown = false;
            sideOffset = 0;
            return true;
        }
        // Whole records only, so that no character, and no code, is cut
        // between two writes.
        const std::size_t records = wholeRecords(*chunk, chunk->size());
        const std::string_view whole(chunk->data(), records ? records : chunk->size());
        const std::size_t written =
            std::min(fileCall([&] { return files->appendLog(whole, sideCodePage); }), whole.size());
        sideOffset += written;
        if (written < whole.size()) return false;
    }
}

// Once for each side file: the encoding its first line names, and where its
// lines begin that the log does not have yet.  A merge that was cut short
// (a crash, a kill, a full disk) left the first ones at the log's end.
bool LogWriter::Core::findSide() {
    const std::optional<Text> start = fileCall([&] { return files->readSide(0, MergeChunk); });
    if (!start) return false;
    const SideFileStart head = sideFileStart(*start, linesCodePage);
    uint64_t from = head.length;
    if (start->size() > head.length) {
        const std::optional<Text> logEnd = fileCall([&] { return files->logEnd(LogEndBytes); });
        if (!logEnd) return false;
        Text chunk = start->substr(head.length);
        for (uint64_t at = head.length; !chunk.empty() && !logEnd->empty();) {
            // Compared as the merge wrote them: what the log's encoding
            // could not hold is the same "?" in both.  A conversion keeps
            // every line end, so the lines are counted back in the side file.
            const Text written = files->asInLog(chunk, head.codePage);
            if (const auto end = endOfMergedLines(*logEnd, written)) {
                const auto lines = std::count(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(*end), '\n');
                from = at + afterLines(chunk, static_cast<std::size_t>(lines));
                break;
            }
            const std::size_t lines = chunk.rfind('\n') + 1;
            at += lines ? lines : chunk.size();
            if (pastDeadline()) return false;
            std::optional<Text> next = fileCall([&] { return files->readSide(at, MergeChunk); });
            if (!next) return false;
            chunk = std::move(*next);
        }
    }
    sideCodePage = head.codePage;
    sideBegin = head.length;
    sideOffset = from;
    sideKnown = true;
    return true;
}

// Too much waits for a log that refuses it: it moves to the side file,
// which keeps its order behind what is there already.
void LogWriter::Core::spill(std::unique_lock<std::mutex>& lock) {
    if (waiting.size() <= SpillBytes) return;
    Text batch = take(lock);
    const bool saved = fileCall([&] { return files->appendSide(batch, linesCodePage); });
    if (saved) {
        sideHasLines = true;
        batch.clear();
    }
    putBack(lock, std::move(batch));
}

// At exit, what the log did not take goes to the side file.  Of a side file
// that was partly merged, only the rest is kept where that can be done; the
// next start leaves out what the log has of it either way.
bool LogWriter::Core::saveToSide(std::unique_lock<std::mutex>& lock) {
    const bool partlyMerged = sideKnown && sideOffset > sideBegin;
    if (waiting.empty() && !partlyMerged) return true;
    Text batch = take(lock);
    if (partlyMerged && fileCall([&] { return files->dropSidePrefix(sideBegin, sideOffset); }))
        sideKnown = false;
    const bool saved = batch.empty() || fileCall([&] { return files->appendSide(batch, linesCodePage); });
    if (saved) batch.clear();
    putBack(lock, std::move(batch));
    return saved;
}

void LogWriter::Core::tellLocked() {
    const LogState now{refused || hung, dropped};
    if (now == state) return;
    state = now;
    if (changed) changed(now);
}
