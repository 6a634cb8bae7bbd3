// Senders beyond the phone app, against the real program: a scanner that
// keeps its connection and ends each code with a line break, a batch upload,
// and codes in UTF-8 typed into a Unicode window (Wine's own Notepad).
#include <gtest/gtest.h>

#include <algorithm>

#include "encoding/Utf8.h"
#include "tests/e2e/ProgramDriver.h"
#include "ui/UiTexts.h"

namespace {

constexpr int ScanPort = 1223;


std::wstring utf16(const char8_t* text) {
    const std::string_view bytes = utf8Bytes(text);
    std::wstring wide(bytes.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
}
std::string utf8(const char8_t* text) { return std::string(utf8Bytes(text)); }

// The program started with keys beyond the default file, typing into a
// target that has taken the focus.
template <typename Target>
class SendersInto : public ProgramSuite {
protected:
    void start(const char* keys) {
        program = std::make_unique<Program>(settingsWith(keys));
        ASSERT_TRUE(program->started());
        ASSERT_TRUE(target.takeFocus());
    }
    std::unique_ptr<Program> program;
    Target target;
};

using LineSenders = SendersInto<FocusedEdit>;

// One connection, its codes cut anywhere: each CR, LF or CR LF ends one,
// a CR and its LF in two reads are one break, and the same code twice at
// once is one scan.
TEST_F(LineSenders, AKeptConnectionTypesEachLineOnceWithItsEnter) {
    start("Frame=line");
    TestClient scanner(ScanPort);
    ASSERT_TRUE(scanner.connected());
    ASSERT_TRUE(scanner.sendAll("L1\r\nL2\nL3\r"));
    ASSERT_TRUE(waitUntil([&] { return target.text() == "L1\r\nL2\r\nL3\r\n"; })) << target.text();
    ASSERT_TRUE(scanner.sendAll("\nL4"));  // L4 waits for its break
    ASSERT_TRUE(scanner.sendAll("\r\nL5\r\nL5\r\nL6\r\n"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\n"; })) << target.text();
    EXPECT_EQ(program->historyOf(6), (std::vector<std::wstring>{L"L1", L"L2", L"L3", L"L4", L"L5", L"L6"}));
    // The connection is still the scanner's: the next code goes the same way.
    ASSERT_TRUE(scanner.sendAll("L7\r\n"));
    EXPECT_TRUE(waitUntil([&] { return target.text().ends_with("L6\r\nL7\r\n"); })) << target.text();
}

// A scanner's memory uploaded at once: three times what may wait, so the
// connection is held back twice over; every code arrives, in order.
TEST_F(LineSenders, ABatchOf300CodesInOneSendIsTypedWholeAndInOrder) {
    start("Frame=line");
    std::string batch, expected;
    std::vector<std::wstring> listed;
    for (int i = 1; i <= 300; ++i) {
        const std::string code = "B" + std::to_string(100000 + i);
        batch += code + "\r\n";
        expected += code + "\r\n";
        listed.push_back(toWide(code));
    }
    {
        TestClient scanner(ScanPort);
        ASSERT_TRUE(scanner.sendAll(batch));
    }  // and closed, as an upload ends
    EXPECT_TRUE(waitUntil([&] { return target.text().size() >= expected.size(); }, 120000)) << target.text().size();
    EXPECT_EQ(target.text(), expected);
    EXPECT_EQ(program->historyOf(300), listed);
}

std::string numberedBatch(int count, std::vector<std::string>& codes) {
    std::string batch;
    for (int i = 1; i <= count; ++i) {
        codes.push_back("R" + std::to_string(100000 + i));
        batch += codes.back() + "\r\n";
    }
    return batch;
}

// The lines typed into an edit, in order.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

constexpr POINT StatusLabel = {320, 134};

// A batch that comes while the program's own window is in front is neither
// typed there nor refused: it waits for the first window that can take it.
TEST_F(LineSenders, ABatchWhileTheProgramIsInFrontWaitsForAForm) {
    start("Frame=line");
    ASSERT_TRUE(waitUntilHeld([&] { return GetForegroundWindow() == program->mainWindow(); },
                              [&] { SetForegroundWindow(program->mainWindow()); }));
    std::vector<std::string> codes;
    TestClient scanner(ScanPort);
    ASSERT_TRUE(scanner.sendAll(numberedBatch(20, codes)));
    const HWND status = program->control(StatusLabel.x, StatusLabel.y);
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(status) == chinese(UiString::标签6等待窗口); }));
    EXPECT_TRUE(program->history().empty()) << "nothing is refused meanwhile";
    ASSERT_TRUE(target.takeFocus());
    EXPECT_TRUE(waitUntil([&] { return linesOf(target.text()) == codes; }, 30000)) << target.text();
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(status) == L""; }));
}

// Wine's Notepad: a real Unicode window, started from outside as the user
// would, and read with the wide messages.
class Notepad {
public:
    Notepad() {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        char command[] = "notepad.exe";
        if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
            return;
        WaitForInputIdle(process_.hProcess, 10000);
        waitUntil([&] { return (window_ = windowOf(process_.dwProcessId)) != nullptr; }, 20000);
        if (window_) edit_ = FindWindowExA(window_, nullptr, "Edit", nullptr);
    }
    ~Notepad() {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 0);  // nothing to save
            WaitForSingleObject(process_.hProcess, 10000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }
    Notepad(const Notepad&) = delete;
    Notepad& operator=(const Notepad&) = delete;

    // Notepad gives its edit the focus itself when it comes to the front;
    // the focus of another process's thread is asked of that thread.
    bool takeFocus() {
        return edit_ && waitUntilHeld(
                            [&] {
                                GUITHREADINFO info = {};
                                info.cbSize = sizeof info;
                                return GetForegroundWindow() == window_ &&
                                       GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info) &&
                                       info.hwndFocus == edit_;
                            },
                            [&] { SetForegroundWindow(window_); });
    }
    std::wstring text() const { return windowTextOf(edit_); }

private:
    struct Search {
        DWORD processId;
        HWND found;
    };
    static BOOL CALLBACK visibleOf(HWND window, LPARAM data) {
        auto* search = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
        search->found = window;
        return FALSE;
    }
    static HWND windowOf(DWORD processId) {
        Search search{processId, nullptr};
        EnumWindows(visibleOf, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    PROCESS_INFORMATION process_ = {};
    HWND window_ = nullptr, edit_ = nullptr;
};

using UnicodeSenders = SendersInto<Notepad>;

// "코드" and the emoji are in no Chinese code page: only Unicode carries them.
TEST_F(UnicodeSenders, Utf8CodesArriveExactlyInAUnicodeWindowAndInTheHistory) {
    start("Encoding=UTF-8");
    const char8_t* codes[] = {u8"货号-中文123", u8"코드-€-😀"};
    std::wstring expected;
    std::vector<std::wstring> listed;
    for (const char8_t* code : codes) {
        ASSERT_TRUE(program->scanUntilListed(utf8(code), "127.0.0.2"));
        expected += utf16(code) + L"\r\n";
        listed.push_back(utf16(code));
        EXPECT_TRUE(waitUntil([&] { return target.text() == expected; })) << "typed: " << target.text().size();
    }
    EXPECT_EQ(program->historyOf(2), listed);
    EXPECT_EQ(clipboardUnicodeText(), utf16(codes[1]));
}

TEST_F(UnicodeSenders, TypingModeTypesUtf8CodesExactly) {
    start("Encoding=UTF-8\r\nMode=type");
    ASSERT_TRUE(program->scanUntilListed(utf8(u8"货号-코드-42")));
    EXPECT_TRUE(waitUntil([&] { return target.text() == utf16(u8"货号-코드-42\r\n"); }));
}

// Two senders in turn, one in GBK and one in UTF-8: both read right.
TEST_F(UnicodeSenders, AutoTellsAGbkSenderFromAUtf8Sender) {
    start("Encoding=auto");
    const std::wstring code = utf16(u8"货号-中文123");
    ASSERT_TRUE(program->scanUntilListed("货号-中文123", "127.0.0.2"));  // the literal is GBK
    ASSERT_TRUE(waitUntil([&] { return target.text() == code + L"\r\n"; })) << target.text().size();
    ASSERT_TRUE(program->scanUntilListed(utf8(u8"货号-中文123"), "127.0.0.3"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == code + L"\r\n" + code + L"\r\n"; }));
    EXPECT_EQ(program->historyOf(2), (std::vector<std::wstring>{code, code}));
}

}  // namespace
