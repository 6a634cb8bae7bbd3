// The scan log's writer thread against files that refuse, block and
// recover: every line once, in order, and nothing lost without a count.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log/LogRules.h"
#include "log/LogWriter.h"

namespace {

using namespace std::chrono_literals;

// The log and its side file in memory.  The writer's thread calls it; the
// test looks at it and changes it from its own.
// Lines are not converted: the code page each batch came in is recorded.
class FakeFiles final : public LogFiles {
public:
    std::size_t appendLog(std::string_view bytes, uint32_t codePage) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++logCalls_;
        codePages_.push_back(codePage);
        if (!bytes.empty() && bytes.back() != '\n') ++cutWrites_;
        gateOpened_.wait(lock, [&] { return !gateClosed_; });
        if (logLocked_) return 0;
        const std::size_t taken = std::min(bytes.size(), logRoom_);
        log_.append(bytes.substr(0, taken));
        if (logRoom_ != std::string::npos) logRoom_ -= taken;
        return taken;
    }
    std::optional<Text> logEnd(std::size_t most) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (logLocked_) return std::nullopt;
        return log_.substr(log_.size() - std::min(most, log_.size()));
    }
    Text asInLog(std::string_view lines, uint32_t) override { return Text(lines); }
    bool appendSide(std::string_view bytes, uint32_t codePage) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (sideLocked_) return false;
        side_ = side_ && !side_->empty() ? *side_ + std::string(bytes) : sideFileFirstLine(codePage) + std::string(bytes);
        return true;
    }
    std::optional<Text> readSide(uint64_t offset, std::size_t most) override {
        std::unique_lock<std::mutex> lock(mutex_);
        sideGateOpened_.wait(lock, [&] { return !sideGateClosed_; });
        if (!side_) return Text();
        if (sideLocked_) return std::nullopt;
        return offset >= side_->size() ? Text() : side_->substr(offset, most);
    }
    bool removeSide() override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (sideLocked_) return false;
        side_.reset();
        return true;
    }
    bool dropSidePrefix(uint64_t head, uint64_t offset) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (sideLocked_ || !side_) return false;
        side_ = side_->substr(0, head) + side_->substr(std::min<std::size_t>(offset, side_->size()));
        return true;
    }

    void lockLog(bool locked) { set([&] { logLocked_ = locked; }); }
    void lockSide(bool locked) { set([&] { sideLocked_ = locked; }); }
    void roomInLog(std::size_t room) { set([&] { logRoom_ = room; }); }
    void putSide(std::string lines) { set([&] { side_ = std::move(lines); }); }
    void putLog(std::string lines) { set([&] { log_ = std::move(lines); }); }
    // A log whose open does not return (a share whose server has gone).
    void block(bool blocked) {
        set([&] { gateClosed_ = blocked; });
        gateOpened_.notify_all();
    }
    // The same for the side file's reads.
    void blockSide(bool blocked) {
        set([&] { sideGateClosed_ = blocked; });
        sideGateOpened_.notify_all();
    }
    std::vector<uint32_t> codePages() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return codePages_;
    }
    std::string log() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    std::optional<std::string> side() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return side_;
    }
    int logCalls() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return logCalls_;
    }
    // Writes handed to the log that ended inside a line.
    int cutWrites() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return cutWrites_;
    }

private:
    template <typename F>
    void set(F f) {
        const std::lock_guard<std::mutex> lock(mutex_);
        f();
    }
    mutable std::mutex mutex_;
    std::condition_variable gateOpened_, sideGateOpened_;
    std::string log_;
    std::optional<std::string> side_;
    std::vector<uint32_t> codePages_;
    bool logLocked_ = false, sideLocked_ = false, gateClosed_ = false, sideGateClosed_ = false;
    std::size_t logRoom_ = std::string::npos;
    int logCalls_ = 0, cutWrites_ = 0;
};

// The states the writer told, as the window would get them.
class States {
public:
    std::function<void(LogState)> recorder() {
        return [this](LogState state) {
            const std::lock_guard<std::mutex> lock(mutex_);
            last_ = state;
            everFailing_ = everFailing_ || state.failing;
        };
    }
    LogState last() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }
    bool everFailing() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return everFailing_;
    }

private:
    mutable std::mutex mutex_;
    LogState last_;
    bool everFailing_ = false;
};

template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(1ms);  // polling, with a deadline
    }
    return true;
}

std::string line(int i) { return "L" + std::to_string(i) + "\r\n"; }

constexpr uint32_t Utf8Lines = 65001;

TEST(LogWriter, LinesWaitWhileTheLogRefusesAndArriveOnceInOrderAfter) {
    struct Case {
        const char* name;
        std::size_t room;  // what a nearly full disk takes before it refuses
    };
    for (const Case& c : {Case{"locked, then free", 0}, Case{"full in the middle of a line", 7}}) {
        auto files = std::make_shared<FakeFiles>();
        States states;
        files->lockLog(c.room == 0);
        if (c.room) files->roomInLog(c.room);
        LogWriter writer(files, Utf8Lines, states.recorder());
        std::string all;
        for (int i = 0; i < 5; ++i) {
            writer.post(line(i));
            all += line(i);
        }
        EXPECT_TRUE(eventually([&] { return states.last().failing; })) << c.name;
        files->lockLog(false);
        files->roomInLog(std::string::npos);
        EXPECT_TRUE(eventually([&] { return files->log() == all; })) << c.name << ": " << files->log();
        EXPECT_TRUE(eventually([&] { return !states.last().failing; })) << c.name;
        EXPECT_EQ(writer.finish(2s), 0u) << c.name;
        EXPECT_EQ(files->log(), all) << c.name;
    }
}

// A writer whose first line is inside a log call that does not return
// (a share whose server has gone) until the test opens the gate.
class BlockedWriter : public testing::Test {
protected:
    void SetUp() override {
        files->block(true);
        writer = std::make_unique<LogWriter>(files, Utf8Lines, states.recorder());
        writer->post(line(0));
        ASSERT_TRUE(eventually([&] { return files->logCalls() == 1; })) << "the writer is inside the file call";
    }
    std::shared_ptr<FakeFiles> files = std::make_shared<FakeFiles>();
    States states;
    std::unique_ptr<LogWriter> writer;
};

TEST_F(BlockedWriter, HoldsUpNothingButLaterLines) {
    const auto before = std::chrono::steady_clock::now();
    std::string all = line(0);
    for (int i = 1; i < 1000; ++i) {
        writer->post(line(i));
        all += line(i);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "handing lines over waited for the file";
    files->block(false);
    EXPECT_TRUE(eventually([&] { return files->log() == all; }));
    EXPECT_EQ(writer->finish(2s), 0u);
}

// A slow file is no failing one: lines handed over while a write is under
// way go in the next round, without "日志失败！" in between.
TEST_F(BlockedWriter, LinesPostedDuringAWriteAreNoFailure) {
    writer->post(line(1));
    files->block(false);
    EXPECT_TRUE(eventually([&] { return files->log() == line(0) + line(1); }));
    EXPECT_EQ(writer->finish(2s), 0u);
    EXPECT_FALSE(states.everFailing());
}

// A file call that does not return is told as a failure while it lasts,
// not only once it returns, whether or not a line waits for it.
TEST_F(BlockedWriter, ACallThatHangsIsToldAsAFailure) {
    EXPECT_TRUE(eventually([&] { return states.last().failing; }));
    writer->post(line(1));
    files->block(false);
    EXPECT_TRUE(eventually([&] { return !states.last().failing && files->log() == line(0) + line(1); }));
    EXPECT_EQ(writer->finish(2s), 0u);
}

TEST(LogWriter, AFloodMovesToTheSideFileInOrderAndOnlyPastItIsDropped) {
    auto files = std::make_shared<FakeFiles>();
    States states;
    files->lockLog(true);
    LogWriter writer(files, Utf8Lines, states.recorder());
    const std::string big(64 * 1024 - 2, 'x');
    const std::string bigLine = big + "\r\n";
    const int lines = static_cast<int>(LogWriter::SpillBytes / bigLine.size()) + 8;
    for (int i = 0; i < lines; ++i) writer.post(bigLine);
    EXPECT_TRUE(eventually([&] { return files->side().has_value(); })) << "past the spill size";
    // Neither file takes more now: past the cap, lines are counted as lost.
    files->lockSide(true);
    const int more = static_cast<int>(LogWriter::CapBytes / bigLine.size()) + 4;
    for (int i = 0; i < more; ++i) writer.post(bigLine);
    EXPECT_TRUE(eventually([&] { return states.last().dropped > 0; }));
    const uint64_t dropped = states.last().dropped;
    files->lockSide(false);
    files->lockLog(false);
    EXPECT_TRUE(eventually([&] { return !states.last().failing && !files->side(); }));
    EXPECT_EQ(writer.finish(2s), 0u);
    const std::string log = files->log();
    EXPECT_EQ(recordCount(log) + dropped, static_cast<uint64_t>(lines + more));
    EXPECT_EQ(log.find_first_not_of(bigLine.substr(0, 1)), big.size()) << "whole lines only";
}

TEST(LogWriter, TheSideFilesLinesGoFirstAtTheNextStart) {
    struct Case {
        const char* name;
        bool logLockedAtStart;
    };
    for (const Case& c : {Case{"the log can be written", false}, Case{"the log is still locked", true}}) {
        auto files = std::make_shared<FakeFiles>();
        States states;
        files->putSide(line(1) + line(2));
        files->lockLog(c.logLockedAtStart);
        LogWriter writer(files, Utf8Lines, states.recorder());
        writer.post(line(3));
        if (c.logLockedAtStart) {
            EXPECT_TRUE(eventually([&] { return states.last().failing; })) << c.name;
            EXPECT_EQ(files->log(), "") << c.name;
            files->lockLog(false);
        }
        EXPECT_TRUE(eventually([&] { return files->log() == line(1) + line(2) + line(3); })) << c.name;
        EXPECT_TRUE(eventually([&] { return !files->side(); })) << c.name << ": the side file is removed";
        EXPECT_EQ(writer.finish(2s), 0u);
    }
}

// The side file is merged a chunk at a time, each ending at a line's end:
// a log in the other encoding converts whole lines, never half a character.
TEST(LogWriter, ASideFileLargerThanAChunkIsMergedInWholeLines) {
    auto files = std::make_shared<FakeFiles>();
    States states;
    std::string side;
    for (int i = 0; side.size() <= 2 * LogWriter::MergeChunk + 7; ++i) side += line(i) + std::string(i % 97, 'x');
    side += "\r\n";
    files->putSide(side);
    LogWriter writer(files, Utf8Lines, states.recorder());
    EXPECT_TRUE(eventually([&] { return !files->side(); }));
    EXPECT_EQ(files->log(), side);
    EXPECT_GE(files->logCalls(), 3);
    EXPECT_EQ(files->cutWrites(), 0);
    EXPECT_EQ(writer.finish(2s), 0u);
}

// A side file merged in part when the disk filled: at exit only its rest
// stays, followed by what waited; every line is in one of the two, once.
TEST(LogWriter, AtExitAPartlyMergedSideFileKeepsOnlyItsRest) {
    auto files = std::make_shared<FakeFiles>();
    States states;
    files->putSide(line(1) + line(2));
    files->roomInLog(line(1).size());
    LogWriter writer(files, Utf8Lines, states.recorder());
    EXPECT_TRUE(eventually([&] { return states.last().failing; }));
    writer.post(line(3));
    EXPECT_EQ(writer.finish(500ms), 0u);
    EXPECT_EQ(files->log(), line(1));
    EXPECT_EQ(files->side(), line(2) + line(3));
}

TEST(LogWriter, AtExitWhatTheLogRefusesGoesToTheSideFileOrIsCountedLost) {
    struct Case {
        const char* name;
        bool sideLocked, blocked;
        std::optional<std::string> side;
        uint64_t lost;
    };
    const Case cases[] = {
        {"the log locked", false, false, sideFileFirstLine(Utf8Lines) + line(0) + line(1), 0},
        {"the side file locked too", true, false, std::nullopt, 2},
        {"the log's open never returns", false, true, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        auto files = std::make_shared<FakeFiles>();
        States states;
        files->lockLog(true);
        files->lockSide(c.sideLocked);
        LogWriter writer(files, Utf8Lines, states.recorder());
        writer.post(line(0));
        EXPECT_TRUE(eventually([&] { return states.last().failing; })) << c.name;
        if (c.blocked) {
            files->block(true);
            ASSERT_TRUE(eventually([&] { return files->logCalls() >= 2; })) << c.name;
        }
        writer.post(line(1));
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(writer.finish(500ms), c.lost) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - before, 2s) << c.name << ": the exit waited for the file";
        EXPECT_EQ(files->side(), c.side) << c.name;
        files->block(false);  // the thread left behind ends without a write
        EXPECT_EQ(files->side(), c.side) << c.name << ": lines counted as lost were written after all";
    }
}

// A start after a merge that was cut short (a crash, a kill, a full disk):
// the side file's lines that already end the log are not written again.
TEST(LogWriter, WhatAMergeCutShortWroteIsNotWrittenAgain) {
    struct Case {
        const char* name;
        std::string log, side, after;
    };
    const std::string header = "header\r\n", head = sideFileFirstLine(Utf8Lines);
    const Case cases[] = {
        {"two of three merged", header + line(1) + line(2), head + line(1) + line(2) + line(3),
         header + line(1) + line(2) + line(3)},
        {"all merged", header + line(1) + line(2), head + line(1) + line(2), header + line(1) + line(2)},
        {"the next one cut in half", header + line(1) + "L", head + line(1) + line(2), header + line(1) + "L" + line(2)},
        {"none merged", header + line(0), head + line(1), header + line(0) + line(1)},
        {"an earlier version's side file", header + line(1), line(1) + line(2), header + line(1) + line(2)},
    };
    for (const Case& c : cases) {
        auto files = std::make_shared<FakeFiles>();
        States states;
        files->putLog(c.log);
        files->putSide(c.side);
        LogWriter writer(files, Utf8Lines, states.recorder());
        EXPECT_TRUE(eventually([&] { return !files->side(); })) << c.name;
        EXPECT_EQ(files->log(), c.after) << c.name;
        EXPECT_EQ(writer.finish(2s), 0u) << c.name;
    }
}

// The side file's lines are in the encoding its first line names, whatever
// this run's are.
TEST(LogWriter, ASideFileIsMergedInTheEncodingItNames) {
    auto files = std::make_shared<FakeFiles>();
    States states;
    files->putSide(sideFileFirstLine(936) + line(1));
    LogWriter writer(files, Utf8Lines, states.recorder());
    writer.post(line(2));
    EXPECT_TRUE(eventually([&] { return files->log() == line(1) + line(2); }));
    EXPECT_EQ(files->codePages(), (std::vector<uint32_t>{936, Utf8Lines}));
    EXPECT_EQ(writer.finish(2s), 0u);
}

// A side file on a share whose server has gone: the merge at the start
// hangs, and that is told while it lasts, with no line waiting.
TEST(LogWriter, AMergeThatHangsIsToldAsAFailure) {
    auto files = std::make_shared<FakeFiles>();
    States states;
    files->putSide(line(1));
    files->blockSide(true);
    LogWriter writer(files, Utf8Lines, states.recorder());
    EXPECT_TRUE(eventually([&] { return states.last().failing; }));
    files->blockSide(false);
    EXPECT_TRUE(eventually([&] { return !states.last().failing && files->log() == line(1) && !files->side(); }));
    EXPECT_EQ(writer.finish(2s), 0u);
}

// A code with line ends of its own is one line lost, not three.
TEST(LogWriter, LostLinesAreCountedAsRecords) {
    auto files = std::make_shared<FakeFiles>();
    States states;
    files->lockLog(true);
    files->lockSide(true);
    LogWriter writer(files, Utf8Lines, states.recorder());
    writer.post("t,p:1,x,\"A\r\nB\r\nC\"\r\n" + line(2));
    EXPECT_EQ(writer.finish(300ms), 2u);
}

}  // namespace
