#pragma once
// Starts the real program from a fresh folder and drives it from outside, as
// a user and a phone would: its windows are found by process, read with the
// wide messages, and sent input as posted messages.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/WineTestSupport.h"
#include "ui/UiTexts.h"

// A text of the program's as its Chinese interface shows it.
inline std::wstring chinese(UiString id) { return std::wstring(uiText(id, Language::Chinese)); }

struct ProcessStats {
    SIZE_T privateBytes = 0;
    SIZE_T peakCommit = 0;  // the most the process ever had committed
    DWORD handles = 0;
};

// The program as built, beside this test.
std::string builtProgramPath();

class Program {
public:
    // settings: the content of a WLconfig.ini put beside the program first;
    // arguments: its command line after the program's name.
    explicit Program(std::optional<std::string> settings = std::nullopt, const std::string& arguments = "");
    // Starts the program that already stands in folder (Windows path).
    static std::unique_ptr<Program> startIn(const std::string& folder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return mainWindow_ != nullptr; }
    HWND mainWindow() const { return mainWindow_; }
    const TempFolder& folder() const { return folder_; }
    // The child control whose top-left corner is at (x, y) of the client area
    // at 96 DPI, wherever the screen's DPI has put it; else the one that
    // holds the point (a label that reached left to show a long text).
    HWND control(int x, int y) const;
    // Waits for the condition, asking the window all the while: how long its
    // slowest answer took, or none when the condition never came.
    std::optional<DWORD> slowestAnswerUntil(const std::function<bool()>& condition) const;
    std::vector<std::wstring> history() const;
    // Double-clicks the history's first entry, as the user copies it.
    void copyFirstHistoryEntry() const;
    // The history once it holds `count` entries, or as it is after the
    // deadline: an entry is listed a moment after its scan's outcome.
    std::vector<std::wstring> historyOf(std::size_t count) const;
    // A visible top-level window of the program's with this class, or null.
    HWND findWindow(const char* className, bool visibleOnly = true) const;
    // The exit code once it has ended.
    DWORD exitCode() const;
    bool waitForExit(DWORD timeoutMs = 20000);
    // Ends it at once, as a crash or the task manager would.
    bool terminate();
    bool running() const;
    ProcessStats stats() const;
    // Whether the program has loaded the library (its file name, any case).
    bool hasLoaded(const char* library) const;
    // Sends bytes to the scan port until the history grows by one entry
    // (a scan inside the suppression window is dropped, so it is resent).
    bool scanUntilListed(std::string_view bytes, const char* from = nullptr);

private:
    struct StartsNothing {};
    explicit Program(StartsNothing) {}
    void start(const std::string& exe, const std::string& folder, const std::string& arguments = "");

    TempFolder folder_;
    PROCESS_INFORMATION process_ = {};
    HWND mainWindow_ = nullptr;
};

// The tests of a suite that starts the program: each begins with sockets
// ready and the program's ports free of whatever ran before.
class ProgramSuite : public testing::Test {
protected:
    void SetUp() override;
};

// The close question's box, once the program shows it; null after 20 s.
HWND waitForQuestion(const Program& program);
// Answers a message box with the button's id.
void answer(HWND box, int button);
// Asks the program to close, as the close button does, and answers its
// question with OK: true once it has ended.
bool closeAndConfirm(Program& program);

std::wstring windowTextOf(HWND window);
bool isChecked(HWND button);

// Sends a scan as a phone does: connect, send, close.
bool sendScan(int port, std::string_view bytes, const char* from = nullptr);

// The codes of a scan log's lines (each line's last field), one a line;
// the header's is 条码.
std::string codesOf(const std::string& logContent);

// The default settings file with more keys after it ("Mode=keys\r\nKeyDelay=30").
std::string settingsWith(std::string_view keys);
