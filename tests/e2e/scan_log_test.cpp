// The scan log on the real program when its file cannot be written: at
// exit, at the end of the session, and at the next start.
#include <gtest/gtest.h>

#include "config/ConfigRules.h"
#include "log/LogRules.h"
#include "tests/e2e/ProgramDriver.h"
#include "ui/UiRules.h"

namespace {

constexpr int ScanPort = 1223;
constexpr POINT StatusLabel = {320, 134};

class ScanLogTest : public ProgramSuite {
protected:
    void start() {
        program = std::make_unique<Program>(std::string(DefaultConfigContent) + "\r\nLog=scans.csv");
        ASSERT_TRUE(program->started());
        path = program->folder().file("scans.csv");
        side = path + std::string(SideFileSuffix);
        ASSERT_TRUE(target.takeFocus());
    }
    // Another program holds the log open without sharing it.
    void holdLog() {
        writeFile(path, "");
        held.reset(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
    }
    void scan(const std::string& code, const char* from) {
        ASSERT_TRUE(sendScan(ScanPort, code, from));
        ASSERT_TRUE(waitUntil([&] { return target.text().find(code + "\r\n") != std::string::npos; }));
    }
    std::wstring status() const { return windowTextOf(program->control(StatusLabel.x, StatusLabel.y)); }

    std::unique_ptr<Program> program;
    std::string path, side;
    FileHandle held;
    FocusedEdit target;
};

TEST_F(ScanLogTest, LinesTheLogRefusedAtExitAreWrittenFirstAtTheNextStart) {
    start();
    holdLog();
    scan("EXIT-1", "127.0.0.2");
    scan("EXIT-2", "127.0.0.3");
    ASSERT_TRUE(waitUntil([&] { return status() == chinese(UiString::标签6日志失败); }));
    ASSERT_TRUE(closeAndConfirm(*program));
    EXPECT_EQ(codesOf(readFile(side)), "encoding=CP936\nEXIT-1\nEXIT-2\n")
        << "the side file: its encoding, then the same lines, no header";

    held.reset();
    ASSERT_TRUE(waitUntil([] { return portIsFree(ScanPort) && portIsFree(1224); }, 20000));
    const auto again = Program::startIn(program->folder().path());
    ASSERT_TRUE(again->started());
    ASSERT_TRUE(target.takeFocus());
    scan("NEXT-3", "127.0.0.4");
    EXPECT_TRUE(waitUntil([&] { return codesOf(readFile(path)) == "条码\nEXIT-1\nEXIT-2\nNEXT-3\n"; }))
        << readFile(path);
    EXPECT_TRUE(waitUntil([&] { return !fileExists(side); })) << "the side file is removed once merged";
    again->terminate();
}

// Windows ends the session: the program ends without its usual teardown,
// so what waits must be on disk when the message returns.
TEST_F(ScanLogTest, AtTheEndOfTheSessionWaitingLinesAreOnDiskWhenTheMessageReturns) {
    start();
    holdLog();
    scan("SESSION-1", "127.0.0.2");
    scan("SESSION-2", "127.0.0.3");
    ASSERT_TRUE(waitUntil([&] { return status() == chinese(UiString::标签6日志失败); }));
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(program->mainWindow(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 10000, &result));
    EXPECT_EQ(codesOf(readFile(side)), "encoding=CP936\nSESSION-1\nSESSION-2\n");

    // The Restart Manager closed the log, but the program goes on: the next
    // scan opens it again, and no line is lost.
    held.reset();
    scan("SESSION-3", "127.0.0.4");
    EXPECT_TRUE(waitUntil([&] { return codesOf(readFile(path)) == "条码\nSESSION-1\nSESSION-2\nSESSION-3\n"; }))
        << readFile(path);
    program->terminate();
}

// A merge of the side file that a crash or a kill cut short: the lines it
// wrote already are not written again at the next start.
TEST_F(ScanLogTest, ASideFileWhoseFirstLinesAlreadyEndTheLogIsMergedOnce) {
    const LocalTime at{2026, 12, 14, 8, 0, 0, 1};
    const auto lineOf = [&](const char* code) { return logLine(at, "127.0.0.2:50000", LogResult::Typed, code); };
    start();
    ASSERT_TRUE(program->terminate());
    writeFile(path, std::string(LogHeader) + lineOf("OLD-1") + lineOf("OLD-2"));
    writeFile(side, sideFileFirstLine(936) + lineOf("OLD-1") + lineOf("OLD-2") + lineOf("OLD-3"));
    ASSERT_TRUE(waitUntil([] { return portIsFree(ScanPort) && portIsFree(1224); }, 20000));
    const auto again = Program::startIn(program->folder().path());
    ASSERT_TRUE(again->started());
    ASSERT_TRUE(target.takeFocus());
    scan("NEW-4", "127.0.0.4");
    EXPECT_TRUE(waitUntil([&] { return codesOf(readFile(path)) == "条码\nOLD-1\nOLD-2\nOLD-3\nNEW-4\n"; }))
        << readFile(path);
    EXPECT_TRUE(waitUntil([&] { return !fileExists(side); }));
    again->terminate();
}

}  // namespace
