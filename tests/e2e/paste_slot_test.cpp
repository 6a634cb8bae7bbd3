// The paste slot on a desk that changes under it: a form that freezes on
// its Enter, a user who switches windows while scans wait, and a clipboard
// manager in another process that reads every change.  The forms here run on
// threads of their own, as another program's would, so a frozen one never
// holds up the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "config/ConfigRules.h"
#include "tests/e2e/ProgramDriver.h"
#include "ui/UiRules.h"

namespace {

constexpr int ScanPort = 1223;
constexpr POINT StatusLabel = {320, 134}, ClientLabel = {80, 96}, HistoryList = {11, 154};

// A window on a thread of its own that takes its time over each message
// sent to it: a form that calls it waits inside SendMessage, answering the
// messages sent to it meanwhile and reading no keys.
class SlowService {
public:
    static constexpr UINT Work = WM_APP + 2;  // lParam: how long, in ms

    SlowService() : ready_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        thread_.reset(CreateThread(nullptr, 0, &SlowService::run, this, 0, &threadId_));
        WaitForSingleObject(ready_.get(), 10000);
    }
    ~SlowService() {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_.get(), 30000);
    }
    SlowService(const SlowService&) = delete;
    SlowService& operator=(const SlowService&) = delete;
    HWND window() const { return window_; }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != Work) return DefWindowProcA(window, message, wParam, lParam);
        Sleep(static_cast<DWORD>(lParam));  // the slow work itself
        return 0;
    }
    static DWORD WINAPI run(void* param) {
        auto* self = static_cast<SlowService*>(param);
        const HWND window = CreateWindowExA(0, "STATIC", "slow service", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                            nullptr, nullptr);
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SlowService::proc));
        self->window_ = window;
        SetEvent(self->ready_.get());
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        DestroyWindow(window);
        return 0;
    }

    KernelHandle ready_, thread_;
    DWORD threadId_ = 0;
    HWND window_ = nullptr;
};

// A form with one multi-line edit, on a thread of its own.  The next Enters
// take as long as the test sets, asleep or waiting on a slow service; what
// the edit holds is read from a copy that the form's thread keeps.
class SlowForm {
public:
    SlowForm() : ready_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        thread_.reset(CreateThread(nullptr, 0, &SlowForm::run, this, 0, &threadId_));
        WaitForSingleObject(ready_.get(), 10000);
    }
    ~SlowForm() {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_.get(), 30000);
    }
    SlowForm(const SlowForm&) = delete;
    SlowForm& operator=(const SlowForm&) = delete;

    // The next `count` Enters each take `ms`; with a service, each waits
    // for it inside SendMessage.
    void slowEnters(DWORD ms, int count, const SlowService* service = nullptr) {
        service_ = service ? service->window() : nullptr;
        enterMs_ = ms;
        slowEnters_ = count;
    }
    bool frozen() const { return frozen_; }
    std::string text() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    bool takeFocus() {
        return waitUntilHeld(
            [&] {
                GUITHREADINFO info = {};
                info.cbSize = sizeof info;
                return GetForegroundWindow() == window_ && GetGUIThreadInfo(threadId_, &info) && info.hwndFocus == edit_;
            },
            [&] { PostThreadMessageA(threadId_, FocusRequest, 0, 0); });
    }

private:
    static constexpr UINT FocusRequest = WM_APP + 1;

    static DWORD WINAPI run(void* param) {
        auto* self = static_cast<SlowForm*>(param);
        const HWND window = CreateWindowExA(0, "STATIC", "slow form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 340, 10,
                                            300, 200, nullptr, nullptr, nullptr, nullptr);
        const HWND edit =
            CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0, 0,
                            280, 150, window, nullptr, nullptr, nullptr);
        self->window_ = window;
        self->edit_ = edit;
        SetEvent(self->ready_.get());
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == FocusRequest) {
                SetForegroundWindow(window);
                SetFocus(edit);
                continue;
            }
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && self->slowEnters_ > 0) {
                --self->slowEnters_;
                self->frozen_ = true;
                if (const HWND service = self->service_)
                    SendMessageA(service, SlowService::Work, 0, static_cast<LPARAM>(self->enterMs_.load()));
                else
                    Sleep(self->enterMs_);  // the slow submit itself
                self->frozen_ = false;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            const std::lock_guard<std::mutex> lock(self->mutex_);
            self->text_ = windowText(edit);
        }
        DestroyWindow(window);
        return 0;
    }

    KernelHandle ready_, thread_;
    DWORD threadId_ = 0;
    HWND window_ = nullptr, edit_ = nullptr;
    std::atomic<DWORD> enterMs_{0};
    std::atomic<HWND> service_{nullptr};
    std::atomic<int> slowEnters_{0};
    std::atomic<bool> frozen_{false};
    mutable std::mutex mutex_;
    std::string text_;
};

class PasteSlotTest : public ProgramSuite {
protected:
    void SetUp() override {
        ProgramSuite::SetUp();
        program = std::make_unique<Program>();
        ASSERT_TRUE(program->started());
    }
    std::wstring status() const { return windowTextOf(program->control(StatusLabel.x, StatusLabel.y)); }
    bool listed(const std::wstring& code) const {
        const auto history = program->history();
        return !history.empty() && history.back() == code;
    }
    // The pace of the person scanning: nothing waits on it.
    static void pause(DWORD ms) { waitUntil([] { return false; }, ms); }

    std::unique_ptr<Program> program;
};

// A's Enter freezes the form for 12 s, asleep or waiting inside SendMessage
// for a service, where it answers messages and reads no keys.  B's keys wait
// in the frozen form's input; B is given up after 10 s, and C comes after
// that.  When the form wakes, B's late paste must paste nothing, and C must
// go in once.
class FrozenForm : public PasteSlotTest, public testing::WithParamInterface<bool> {};

TEST_P(FrozenForm, NeverPastesTheNextScanInPlaceOfAGivenUpOne) {
    const bool inCall = GetParam();
    SlowService service;
    SlowForm form;
    ASSERT_TRUE(form.takeFocus());
    form.slowEnters(12000, 1, inCall ? &service : nullptr);
    ASSERT_TRUE(sendScan(ScanPort, "A-0001", "127.0.0.2"));
    ASSERT_TRUE(waitUntil([&] { return form.frozen(); }));
    pause(500);
    ASSERT_TRUE(sendScan(ScanPort, "B-0002", "127.0.0.3"));
    ASSERT_TRUE(waitUntil([&] { return listed(L"B-0002") && status() == chinese(UiString::标签6粘贴失败); }, 15000))
        << "B is given up while the form sleeps";
    ASSERT_TRUE(sendScan(ScanPort, "C-0003", "127.0.0.4"));
    EXPECT_TRUE(waitUntil([&] { return form.text().find("C-0003\r\n") != std::string::npos; }, 20000)) << form.text();
    // A last scan: whatever the form would still receive comes before it.
    ASSERT_TRUE(sendScan(ScanPort, "END", "127.0.0.5"));
    EXPECT_TRUE(waitUntil([&] { return form.text().ends_with("END\r\n"); })) << form.text();
    EXPECT_EQ(form.text(), "A-0001\r\n\r\nC-0003\r\nEND\r\n") << "B's late Ctrl+V pastes nothing, its Enter is pressed";
    EXPECT_EQ(program->historyOf(4), (std::vector<std::wstring>{L"A-0001", L"B-0002", L"C-0003", L"END"}));
    EXPECT_TRUE(waitUntil([&] { return status() == L""; })) << "C was typed";
}

INSTANTIATE_TEST_SUITE_P(AsleepOrInACall, FrozenForm, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "InACall" : "Asleep"; });

// The program ends while a frozen form holds B's keys: B is logged as not
// typed, so when the form wakes its Ctrl+V must paste nothing of B.
using ProgramExit = ProgramSuite;

TEST_F(ProgramExit, LeavesNoUnreadCodeForAFrozenFormToPasteLater) {
    SlowForm form;
    auto program = std::make_unique<Program>(std::string(DefaultConfigContent) + "\r\nLog=scans.csv");
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(form.takeFocus());
    form.slowEnters(8000, 1);
    ASSERT_TRUE(sendScan(ScanPort, "A-0001", "127.0.0.2"));
    ASSERT_TRUE(waitUntil([&] { return form.frozen(); }));
    ASSERT_TRUE(sendScan(ScanPort, "B-0002", "127.0.0.3"));
    ASSERT_TRUE(waitUntil([&] { return program->history().size() == 1; }));  // A, typed; B waits for its read
    const std::string log = program->folder().file("scans.csv");
    ASSERT_TRUE(closeAndConfirm(*program));
    EXPECT_TRUE(waitUntil([&] { return !form.frozen(); }, 15000));
    EXPECT_TRUE(waitUntil([&] { return form.text() == "A-0001\r\n\r\n"; })) << form.text();
    waitUntil([] { return false; }, 500);  // anything else the form would still take
    EXPECT_EQ(form.text(), "A-0001\r\n\r\n") << "B's late Ctrl+V pasted something";
    const std::string written = readFile(log);
    const std::size_t b = written.rfind("\r\n", written.find("B-0002"));
    ASSERT_NE(b, std::string::npos) << written;
    EXPECT_NE(written.substr(b, written.find("B-0002") - b).find("\xCE\xB4\xCA\xE4\xC8\xEB"), std::string::npos)
        << "B is logged as 未输入: " << written;
}

// The user switches to a chat window while scans wait behind a slow form:
// none of them may go to the chat, and the ones not typed are told.
TEST_F(PasteSlotTest, ScansWaitingForAFormNeverGoToTheWindowTheUserSwitchedTo) {
    FocusedEdit chat;  // made first: a new window may take the front
    SlowForm form;
    ASSERT_TRUE(form.takeFocus());
    form.slowEnters(2000, 10);
    ASSERT_TRUE(sendScan(ScanPort, "S-0001", "127.0.0.2"));
    pause(300);
    ASSERT_TRUE(sendScan(ScanPort, "S-0002", "127.0.0.3"));
    pause(300);
    {
        // S-0003's data notification is posted as its connection is shown; a
        // message posted after that is served after it.  Once the history
        // takes that message, the program has taken S-0003 in while the form
        // was in front.
        TestClient phone(ScanPort, "127.0.0.4");
        ASSERT_TRUE(phone.sendAll("S-0003"));
        const std::wstring address = L"127.0.0.4:" + std::to_wstring(phone.localPort());
        ASSERT_TRUE(waitUntil([&] { return windowTextOf(program->control(ClientLabel.x, ClientLabel.y)) == address; }));
        const HWND list = program->control(HistoryList.x, HistoryList.y);
        ASSERT_TRUE(waitUntil([&] { return !program->history().empty(); })) << "S-0001 is listed";
        PostMessageW(list, LB_SETCURSEL, 0, 0);
        ASSERT_TRUE(waitUntil([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 0; }));
    }
    ASSERT_TRUE(chat.takeFocus());
    EXPECT_TRUE(waitUntil([&] { return program->history().size() == 3; }, 15000));
    EXPECT_EQ(status(), chinese(UiString::标签6粘贴失败));
    EXPECT_EQ(program->history(), (std::vector<std::wstring>{L"S-0001", L"S-0002", L"S-0003"}));
    EXPECT_TRUE(waitUntil([&] { return !form.frozen(); }, 15000));
    // A scan made now is the chat's: whatever else it would receive comes
    // before it.
    ASSERT_TRUE(sendScan(ScanPort, "END", "127.0.0.5"));
    EXPECT_TRUE(waitUntil([&] { return chat.text().ends_with("END\r\n"); })) << chat.text();
    EXPECT_EQ(chat.text(), "END\r\n") << "a waiting scan went to the window the user switched to";
    EXPECT_EQ(form.text().find("S-0003"), std::string::npos) << form.text();
    EXPECT_EQ(form.text().rfind("S-0001"), 0u) << form.text();
}

// A clipboard manager in another process reads every change.  Its reads
// must neither count as the form's paste nor get the scans.
TEST_F(PasteSlotTest, AClipboardManagerNeitherTakesAPasteNorSeesTheScans) {
    TempFolder folder;
    const std::string log = folder.file("monitor.txt");
    std::string commandLine = "\"" + binDirectory() + "\\clipboard_monitor.exe\" " + log;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION monitor = {};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &monitor));
    const KernelHandle monitorProcess(monitor.hProcess), monitorThread(monitor.hThread);
    ASSERT_TRUE(waitUntil([&] { return readFile(log).starts_with("ready\n"); }));

    SlowForm form;
    ASSERT_TRUE(form.takeFocus());
    form.slowEnters(1000, 10);
    const char* const scans[] = {"M-0001", "M-0002", "M-0003", "M-0004"};
    const char* const from[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    for (int i = 0; i < 4; ++i) {
        if (i) pause(400);
        ASSERT_TRUE(sendScan(ScanPort, scans[i], from[i]));
    }
    ASSERT_TRUE(sendScan(ScanPort, "M-END", "127.0.0.6"));
    const std::string all = "M-0001\r\nM-0002\r\nM-0003\r\nM-0004\r\nM-END\r\n";
    EXPECT_TRUE(waitUntil([&] { return form.text().ends_with("M-END\r\n"); }, 20000)) << form.text();
    EXPECT_EQ(form.text(), all);
    TerminateProcess(monitorProcess.get(), 0);
    WaitForSingleObject(monitorProcess.get(), 10000);
    const std::string reads = readFile(log);
    EXPECT_NE(reads, "ready\n") << "the monitor saw no change at all";
    EXPECT_EQ(reads.find("M-000"), std::string::npos) << reads;
}

// The user opens a chat window in the middle of an upload into a form of
// another program: the chat gets nothing, the window tells that the batch
// waits, and once the form is back the rest goes on there, in order.  The
// code on its way at the switch may be lost, and is then told.
using BatchWindow = ProgramSuite;

TEST_F(BatchWindow, ABatchKeepsToItsWindowWhileTheUserLooksAtAnother) {
    FocusedEdit chat;  // made first: a new window may take the front
    SlowForm form;
    auto program = std::make_unique<Program>(std::string(DefaultConfigContent) + "\r\nFrame=line");
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(form.takeFocus());
    std::vector<std::string> codes;
    std::string batch;
    for (int i = 1; i <= 200; ++i) {
        codes.push_back("R" + std::to_string(100000 + i));
        batch += codes.back() + "\r\n";
    }
    const auto typed = [&form] {
        std::vector<std::string> lines;
        const std::string text = form.text();
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        return lines;
    };
    TestClient scanner(ScanPort);
    ASSERT_TRUE(scanner.sendAll(batch));
    ASSERT_TRUE(waitUntil([&] { return typed().size() >= 20; }, 30000));
    ASSERT_TRUE(chat.takeFocus());
    const HWND status = program->control(StatusLabel.x, StatusLabel.y);
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(status) == chinese(UiString::标签6等待窗口); }));
    const std::size_t typedBefore = typed().size();
    waitUntil([] { return false; }, 1500);  // a while with the chat in front
    // Keys sent at the very moment of the switch may still reach the chat,
    // whole or in part; the chat and the form being one process here, its
    // read then looks like the form's.  Nothing after that code may follow.
    const std::string atSwitch = chat.text();
    EXPECT_TRUE(atSwitch.size() <= codes.front().size() + 2 && atSwitch.find("\n") == atSwitch.rfind("\n"))
        << "more than the code on its way went to the chat: " << atSwitch.size() << " bytes";
    EXPECT_LE(typed().size(), typedBefore + 1);
    ASSERT_TRUE(form.takeFocus());
    EXPECT_TRUE(waitUntil([&] { return form.text().ends_with(codes.back() + "\r\n"); }, 120000)) << form.text().size();
    // The codes as typed: at the switch a code's Enter, or the code, may be
    // lost with the keys that Wine drops for a window leaving the front.
    std::vector<std::string> lines;
    const std::string text = form.text();
    for (std::size_t at = text.find('R'); at != std::string::npos; at = text.find('R', at + 1))
        lines.push_back(text.substr(at, 7));
    EXPECT_GE(lines.size(), codes.size() - 1) << "more than the code on its way was lost";
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()) && std::includes(codes.begin(), codes.end(), lines.begin(), lines.end()))
        << "typed out of order, or twice";
    EXPECT_EQ(chat.text(), atSwitch);
}

// A sender floods lines too long for a code while a scan waits for a form
// that is busy: the lines are refused in their turn, so the sender is held
// back as any is, and the window keeps answering at once.
TEST_F(BatchWindow, AFloodOfOverLongLinesWhileAScanWaitsIsHeldBack) {
    SlowForm form;
    auto program = std::make_unique<Program>(std::string(DefaultConfigContent) + "\r\nFrame=line");
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(form.takeFocus());
    form.slowEnters(8000, 1);
    TestClient scanner(ScanPort, "127.0.0.2");
    ASSERT_TRUE(scanner.sendAll("A-0001\r\n"));
    ASSERT_TRUE(waitUntil([&] { return form.frozen(); }));
    ASSERT_TRUE(scanner.sendAll("B-0002\r\n"));  // waits for the form to read its paste
    const ProcessStats before = program->stats();
    StreamingPeer flood(ScanPort, {.chunkBytes = 1 << 20, .fill = 'x', .from = "127.0.0.3", .lineBytes = 9000});
    double slowest = 0;
    waitUntil([&] {
        DWORD_PTR ignored;
        const ULONGLONG start = GetTickCount64();
        SendMessageTimeoutW(program->mainWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
        slowest = std::max(slowest, static_cast<double>(GetTickCount64() - start));
        return false;
    }, 5000);
    const uint64_t sent = flood.sent();
    const ProcessStats after = program->stats();
    std::printf("flood: %llu bytes taken in 5 s, slowest answer %.0f ms, commit %zu then peak %zu\n",
                static_cast<unsigned long long>(sent), slowest, static_cast<std::size_t>(before.privateBytes),
                static_cast<std::size_t>(after.peakCommit));
    EXPECT_LT(sent, uint64_t(64) << 20) << "the flood was read at full speed";
    EXPECT_LT(slowest, 2000.0) << "the window froze";
    EXPECT_LE(after.peakCommit, before.privateBytes + (SIZE_T(64) << 20));
    program->terminate();
    EXPECT_TRUE(flood.stop());
}

}  // namespace
