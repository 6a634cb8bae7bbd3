// The scan log's Win32 side: the writer thread and the window's messages,
// with a log whose open does not return (a share whose server has gone).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "encoding/CodeEncoding.h"
#include "encoding/CodePages.h"
#include "log/DiskLog.h"
#include "log/LogFile.h"
#include "encoding/Utf8.h"
#include "tests/support/WineTestSupport.h"

namespace {

constexpr UINT Probe = WM_APP + 0x200;

// Every call waits until the gate opens; then it takes the lines.
class GatedFiles final : public LogFiles {
public:
    GatedFiles() : gate_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    std::size_t appendLog(std::string_view bytes, uint32_t) override {
        calls_ += 1;
        WaitForSingleObject(gate_.get(), 30000);
        log_.append(bytes);
        return bytes.size();
    }
    std::optional<Text> logEnd(std::size_t) override { return Text(); }
    Text asInLog(std::string_view lines, uint32_t) override { return Text(lines); }
    bool appendSide(std::string_view, uint32_t) override { return false; }
    std::optional<Text> readSide(uint64_t, std::size_t) override { return Text(); }
    bool removeSide() override { return true; }
    bool dropSidePrefix(uint64_t, uint64_t) override { return false; }

    void open() { SetEvent(gate_.get()); }
    int calls() const { return calls_; }
    // Read once the gate is open and the writer has been told to finish.
    const std::string& log() const { return log_; }

private:
    KernelHandle gate_;
    std::atomic<int> calls_{0};
    std::string log_;
};

// The owner window: it passes the log's messages on, and tells how long
// each probe waited in its queue.
struct Owner {
    DiskLog* log = nullptr;
    std::vector<ULONGLONG> probeDelays;
    std::vector<LogState> states;

    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = windowOwner<Owner>(window);
        if (self && self->log && message == DiskLog::FlushMessage) self->log->onFlushMessage();
        if (self && message == DiskLog::StateMessage) self->states.push_back(DiskLog::stateOf(wParam, lParam));
        if (self && message == Probe) self->probeDelays.push_back(GetTickCount64() - static_cast<ULONGLONG>(lParam));
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

TEST(DiskLog, ALogWhoseOpenBlocksHoldsUpNeitherTheWindowNorItsMessages) {
    registerWindowClass(L"WenloLogOwner");
    const WindowHandle window(CreateWindowExW(0, L"WenloLogOwner", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                              GetModuleHandleW(nullptr), nullptr));
    Owner owner;
    attachWindow(window.get(), &owner, &Owner::proc);
    auto files = std::make_shared<GatedFiles>();
    DiskLog log(window.get(), files, false);
    owner.log = &log;

    std::string expected;
    for (uint64_t ticket = 1; ticket <= 3; ++ticket) {
        const std::string code = "BLOCKED-" + std::to_string(ticket);
        log.arrived(ticket, "127.0.0.1:1", code, AnsiCodePage);
        log.settle(ticket, LogResult::Typed);
        expected += code;
        ASSERT_TRUE(waitUntil([&] { return files->calls() >= 1; })) << "the writer is inside the open";
        // Scans go on meanwhile: each settles, and the window takes its
        // messages as they come.
        for (int i = 0; i < 10; ++i) {
            PostMessageA(window.get(), Probe, 0, static_cast<LPARAM>(GetTickCount64()));
            waitUntil([] { return false; }, 20);  // the pace of the probes
        }
    }
    ASSERT_TRUE(waitUntil([&] { return owner.probeDelays.size() == 30; }));
    EXPECT_LT(*std::max_element(owner.probeDelays.begin(), owner.probeDelays.end()), 100u);
    files->open();
    EXPECT_EQ(log.close(), 0u);
    std::string logged;
    for (std::size_t at = 0; (at = files->log().find("BLOCKED-", at)) != std::string::npos; at += 8)
        logged += files->log().substr(at, 9);
    EXPECT_EQ(logged, expected) << files->log();
    owner.log = nullptr;
}

}  // namespace

namespace {

std::string u8text(const char8_t* text) { return std::string(utf8Bytes(text)); }

WidePath widePath(const std::string& path) { return utf16Of(path, AnsiCodePage); }

uint32_t codePageOf(bool utf8) { return utf8 ? Utf8CodePage : GetACP(); }

}  // namespace

// A new log is made in the encoding of the run; a log that exists keeps its
// own, and each line is written in it.
TEST(LogFileEncoding, ANewFileTakesTheRunsEncodingAndAnOldOneKeepsItsOwn) {
    const std::string gbkHeader(LogHeader), utfHeader = u8text(u8"\uFEFF时间,客户端,结果,条码\r\n");
    const struct {
        const char* name;
        std::optional<std::string> existing;  // none: no file yet
        bool utf8Lines;
        std::string line;
        std::string header, written;  // the file's start, and the line as it is written
    } cases[] = {
        {"new, ANSI lines", std::nullopt, false, "1,货号\r\n", gbkHeader, "1,货号\r\n"},
        {"new, UTF-8 lines", std::nullopt, true, u8text(u8"1,货号\r\n"), utfHeader, u8text(u8"1,货号\r\n")},
        {"empty, UTF-8 lines", "", true, u8text(u8"1,货号\r\n"), utfHeader, u8text(u8"1,货号\r\n")},
        {"ANSI file, UTF-8 lines: what GBK lacks becomes ?", gbkHeader, true, u8text(u8"2,货号-코드\r\n"),
         gbkHeader, "2,货号-??\r\n"},
        {"UTF-8 file, ANSI lines", utfHeader, false, "3,货号\r\n", utfHeader, u8text(u8"3,货号\r\n")},
        {"UTF-8 file, UTF-8 lines", utfHeader, true, u8text(u8"4,코드\r\n"), utfHeader, u8text(u8"4,코드\r\n")},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        const std::string path = folder.file("scans.csv");
        if (c.existing) writeFile(path, *c.existing);
        const uint32_t codePage = codePageOf(c.utf8Lines);
        LogFile log(widePath(path), codePage);
        EXPECT_EQ(log.appendLog(c.line, codePage), c.line.size()) << c.name;
        EXPECT_EQ(log.appendLog(c.line + c.line, codePage), 2 * c.line.size()) << c.name << ", the next batch";
        EXPECT_EQ(readFile(path), c.header + c.written + c.written + c.written) << c.name;
    }
}

// A file the user replaced meanwhile is looked at again.
TEST(LogFileEncoding, AFileReplacedWhileTheProgramRunsIsTakenAsItIsNow) {
    const TempFolder folder;
    const std::string path = folder.file("scans.csv");
    LogFile log(widePath(path), Utf8CodePage);
    const std::string first = u8text(u8"1,货\r\n"), second = u8text(u8"2,货\r\n");
    ASSERT_EQ(log.appendLog(first, Utf8CodePage), first.size());
    writeFile(path, std::string(LogHeader));  // an ANSI file of the same name
    ASSERT_EQ(log.appendLog(second, Utf8CodePage), second.size());
    EXPECT_EQ(readFile(path), std::string(LogHeader) + "2,货\r\n");
}

// A line a crash or a full disk cut short stays on a line of its own: the
// next line is not glued to it.
TEST(LogFileLines, ALogThatEndsInsideALineGetsALineEndFirst) {
    const TempFolder folder;
    const std::string path = folder.file("scans.csv");
    const std::string utfHeader = u8text(u8"\uFEFF时间,客户端,结果,条码\r\n");
    writeFile(path, utfHeader + "1,A\r\n2,");
    LogFile log(widePath(path), Utf8CodePage);
    ASSERT_EQ(log.appendLog("2,B\r\n", Utf8CodePage), 5u);
    ASSERT_EQ(log.appendLog("3,C\r\n", Utf8CodePage), 5u);
    EXPECT_EQ(readFile(path), utfHeader + "1,A\r\n2,\r\n2,B\r\n3,C\r\n");
}

// The side file names its encoding in its first line and keeps it: lines
// of a run in another are converted into it, and the log's end is read in
// the encoding asked for.
TEST(LogFileLines, TheSideFileKeepsTheEncodingItNames) {
    if (GetACP() != 936) GTEST_SKIP() << "code page " << GetACP();
    const TempFolder folder;
    const std::string path = folder.file("scans.csv");
    LogFile log(widePath(path), Utf8CodePage);
    ASSERT_TRUE(log.appendSide(u8text(u8"1,货\r\n"), Utf8CodePage));
    ASSERT_TRUE(log.appendSide("2,货\r\n", 936));
    const std::string side = "encoding=UTF-8\r\n" + u8text(u8"1,货\r\n2,货\r\n");
    EXPECT_EQ(readFile(path + ".pending"), side);
    EXPECT_EQ(log.readSide(0, 1 << 20), side);
    ASSERT_TRUE(log.dropSidePrefix(16, 16 + u8text(u8"1,货\r\n").size()));
    EXPECT_EQ(readFile(path + ".pending"), "encoding=UTF-8\r\n" + u8text(u8"2,货\r\n"));
    ASSERT_TRUE(log.removeSide());
    EXPECT_EQ(log.readSide(0, 1 << 20), "");

    // The side file's lines as the merge writes them into a GBK log: what
    // GBK lacks is "?" there, and so it is when the two are compared.
    writeFile(path, std::string(LogHeader) + "3,货?\r\n");
    EXPECT_EQ(log.logEnd(7), "3,货?\r\n");
    EXPECT_EQ(log.asInLog(u8text(u8"3,货코\r\n"), Utf8CodePage), "3,货?\r\n");
}

// A new log is made in this run's encoding, whatever the first lines to
// reach it: a side file's from a run in another.
TEST(LogFileLines, ANewLogIsMadeInThisRunsEncoding) {
    if (GetACP() != 936) GTEST_SKIP() << "code page " << GetACP();
    const TempFolder folder;
    const std::string path = folder.file("scans.csv");
    LogFile log(widePath(path), Utf8CodePage);
    const std::string line = "1,货\r\n";  // in GBK
    ASSERT_EQ(log.appendLog(line, 936), line.size());
    EXPECT_EQ(readFile(path), u8text(u8"\uFEFF时间,客户端,结果,条码\r\n1,货\r\n"));
}
