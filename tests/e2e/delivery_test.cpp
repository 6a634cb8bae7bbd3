// Every scan lands right, or the user is told: the real program typing into
// windows of the test's own while the desk misbehaves.
#include <gtest/gtest.h>

#include <atomic>

#include "encoding/CodeEncoding.h"
#include "output/DesktopOutput.h"
#include "tests/e2e/ProgramDriver.h"
#include "ui/UiRules.h"

namespace {

constexpr int ScanPort = 1223;
constexpr POINT StatusLabel = {320, 134}, CountBox = {344, 96}, HistoryList = {11, 154}, ClientLabel = {80, 96};

// Watches the target edit from inside: an Enter that takes as long as a
// slow form's submit, and the modifiers that were down at each key.
class EditProbe {
public:
    explicit EditProbe(HWND edit, DWORD enterMs = 0) : edit_(edit), enterMs_(enterMs) {
        SetWindowLongPtrA(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        original_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProbe::proc)));
    }
    ~EditProbe() { SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_)); }
    EditProbe(const EditProbe&) = delete;
    EditProbe& operator=(const EditProbe&) = delete;

    // One entry a key-down: its virtual key, then S, C or A for each of
    // Shift, Ctrl and Alt that was down then ("V C", "13").
    std::vector<std::string> keys;

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<EditProbe*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_KEYDOWN) {
            std::string key = wParam == 'V' ? "V" : std::to_string(wParam);
            if (GetKeyState(VK_SHIFT) < 0) key += " S";
            if (GetKeyState(VK_CONTROL) < 0) key += " C";
            if (GetKeyState(VK_MENU) < 0) key += " A";
            self->keys.push_back(key);
            if (wParam == VK_RETURN && self->enterMs_) Sleep(self->enterMs_);  // the slow submit itself
        }
        return CallWindowProcA(self->original_, window, message, wParam, lParam);
    }
    HWND edit_;
    DWORD enterMs_;
    WNDPROC original_;
};

// Sends scans from a thread of its own, a fixed time apart, while this
// thread serves the target window.
class PacedPhone {
public:
    PacedPhone(std::vector<std::string> scans, DWORD apartMs) : scans_(std::move(scans)), apartMs_(apartMs) {
        thread_.reset(CreateThread(nullptr, 0, &PacedPhone::run, this, 0, nullptr));
    }
    ~PacedPhone() { WaitForSingleObject(thread_.get(), 30000); }
    bool done() const { return done_; }

private:
    static DWORD WINAPI run(void* self) {
        auto* phone = static_cast<PacedPhone*>(self);
        for (std::size_t i = 0; i < phone->scans_.size(); ++i) {
            if (i) Sleep(phone->apartMs_);  // the pace of the person scanning
            sendScan(ScanPort, phone->scans_[i]);
        }
        phone->done_ = true;
        return 0;
    }
    std::vector<std::string> scans_;
    DWORD apartMs_;
    KernelHandle thread_;
    std::atomic<bool> done_{false};
};

class DeliveryTest : public testing::Test {
protected:
    void SetUp() override {
        startSockets();
        ASSERT_TRUE(waitUntil([] { return portIsFree(ScanPort) && portIsFree(1224); }, 20000));
        program = std::make_unique<Program>();
        ASSERT_TRUE(program->started());
        ASSERT_TRUE(target.takeFocus());
    }
    std::wstring status() const { return windowTextOf(program->control(StatusLabel.x, StatusLabel.y)); }
    // The phone has sent its scan, and the program has accepted it: the
    // scan's read notification is queued by then (it is posted as the
    // connection is registered, with the data already there).
    void sendAccepted(const std::string& code, const char* from = "127.0.0.1") {
        TestClient phone(ScanPort, from);
        ASSERT_TRUE(phone.sendAll(code));
        const std::wstring address = toWide(from) + L":" + std::to_wstring(phone.localPort());
        ASSERT_TRUE(waitUntil([&] {
            return windowTextOf(program->control(ClientLabel.x, ClientLabel.y)) == address;
        }));
    }
    bool listed(const std::wstring& code) const {
        const auto history = program->history();
        return !history.empty() && history.back() == code;
    }

    std::unique_ptr<Program> program;
    FocusedEdit target;
};

TEST_F(DeliveryTest, ASlowTargetPastesEveryCodeOnceAndInOrder) {
    EditProbe slow(target.edit(), 1000);
    PacedPhone phone({"Z-0001", "A-0002", "B-0003"}, 400);
    EXPECT_TRUE(waitUntil([&] { return target.text() == "Z-0001\r\nA-0002\r\nB-0003\r\n"; }, 30000))
        << target.text();
    EXPECT_EQ(program->historyOf(3), (std::vector<std::wstring>{L"Z-0001", L"A-0002", L"B-0003"}));
    EXPECT_EQ(status(), L"");
}

TEST_F(DeliveryTest, AClipboardHeldBrieflyElsewhereStillGetsTheScan) {
    ClipboardHolder holder;
    ASSERT_TRUE(holder.held());
    sendAccepted("HELD-100");
    waitUntil([] { return false; }, 100);  // another program's brief hold
    holder.release();
    EXPECT_TRUE(waitUntil([&] { return target.text() == "HELD-100\r\n"; })) << target.text();
    EXPECT_EQ(status(), L"");
}

TEST_F(DeliveryTest, AClipboardHeldTooLongIsReportedWithoutHoldingUpTheWindow) {
    // An entry to select, for the probe below.
    ASSERT_TRUE(program->scanUntilListed("BEFORE-HOLD"));
    ASSERT_TRUE(waitUntil([&] { return target.text() == "BEFORE-HOLD\r\n"; }));
    target.clear();
    ClipboardHolder holder;
    ASSERT_TRUE(holder.held());
    const ULONGLONG heldSince = GetTickCount64();
    sendAccepted("HELD-2S", "127.0.0.2");  // another phone: no suppression window open
    // The scan's notification is queued; a message posted now queues behind
    // it.  A window thread that waited for the clipboard would serve it only
    // after giving up.
    const HWND list = program->control(HistoryList.x, HistoryList.y);
    PostMessageW(list, LB_SETCURSEL, 0, 0);
    std::wstring statusWhenServed = L"(never served)";
    waitUntil([&] {
        if (SendMessageW(list, LB_GETCURSEL, 0, 0) != 0) return false;
        statusWhenServed = status();
        return true;
    });
    EXPECT_EQ(statusWhenServed, L"") << "the posted message waited for the clipboard";
    EXPECT_TRUE(waitUntil([&] { return status() == chinese(UiString::标签6粘贴失败); }));
    EXPECT_TRUE(waitUntil([&] { return listed(L"HELD-2S"); }));
    EXPECT_EQ(target.text(), "") << "nothing is pressed for a scan that is not typed";
    waitUntil([] { return false; }, static_cast<DWORD>(std::max<LONGLONG>(0, 2000 - LONGLONG(GetTickCount64() - heldSince))));
    holder.release();
    EXPECT_TRUE(program->scanUntilListed("AFTER-HOLD"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "AFTER-HOLD\r\n"; })) << target.text();
    EXPECT_TRUE(waitUntil([&] { return status() == L""; })) << "a typed scan clears the failure";
}

TEST_F(DeliveryTest, AHeldShiftIsLetGoForTheScanAndHeldAgainAfter) {
    EditProbe probe(target.edit());
    keybd_event(VK_SHIFT, 0, 0, 0);
    ASSERT_TRUE(waitUntil([] { return GetAsyncKeyState(VK_SHIFT) < 0; }));
    probe.keys.clear();
    ASSERT_TRUE(sendScan(ScanPort, "shift-0042"));
    const bool typed = waitUntil([&] { return target.text() == "shift-0042\r\n"; });
    const bool stillHeld = GetAsyncKeyState(VK_SHIFT) < 0;
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(typed) << target.text();
    EXPECT_EQ(probe.keys, (std::vector<std::string>{"17 C", "V C", "13", "16 S"}))
        << "Ctrl+V and Enter without Shift, then Shift down again";
    EXPECT_TRUE(stillHeld);
}

TEST_F(DeliveryTest, TheClipboardCarriesTheCodeInBothFormsAndTheHistoryMarkers) {
    ASSERT_TRUE(sendScan(ScanPort, "条码-0042"));
    ASSERT_TRUE(waitUntil([&] { return target.text() == "条码-0042\r\n"; })) << target.text();
    ASSERT_TRUE(OpenClipboard(nullptr));
    const auto dword = [](const char* name) -> std::optional<DWORD> {
        const HANDLE data = GetClipboardData(RegisterClipboardFormatA(name));
        const auto* value = data ? static_cast<const DWORD*>(GlobalLock(data)) : nullptr;
        if (!value) return std::nullopt;
        const DWORD copy = *value;
        GlobalUnlock(data);
        return copy;
    };
    EXPECT_TRUE(dword("ExcludeClipboardContentFromMonitorProcessing"));
    EXPECT_EQ(dword("CanIncludeInClipboardHistory"), DWORD(0));
    EXPECT_EQ(dword("CanUploadToCloudClipboard"), DWORD(0));
    CloseClipboard();
    EXPECT_TRUE(clipboardUnicodeText() == toWide("条码-0042"));
    EXPECT_EQ(clipboardText(), "条码-0042");
}

// After a paste has been read the program offers the clipboard again for the
// next scan.  Whatever is copied in between must not reach the target in
// place of a scan.
TEST_F(DeliveryTest, ACopyBetweenScansNeverReplacesAScan) {
    const auto landed = [&](const char* lines) { return waitUntil([&] { return target.text() == lines; }); };
    ASSERT_TRUE(program->scanUntilListed("FIRST-0001"));
    ASSERT_TRUE(landed("FIRST-0001\r\n")) << target.text();

    // Another program's copy: this test's window owns it.
    ASSERT_TRUE(setClipboardCode(target.edit(), "ELSEWHERE", AnsiCodePage));
    ASSERT_TRUE(program->scanUntilListed("SECOND-0002", "127.0.0.2"));
    EXPECT_TRUE(landed("FIRST-0001\r\nSECOND-0002\r\n")) << target.text();

    // The user's copy from the history, which the program makes itself.
    program->copyFirstHistoryEntry();
    ASSERT_TRUE(waitUntil([&] { return status() == chinese(UiString::标签6复制成功); }));
    EXPECT_EQ(clipboardText(), "FIRST-0001");
    ASSERT_TRUE(target.takeFocus()) << "back from the program's window";
    ASSERT_TRUE(program->scanUntilListed("THIRD-0003"));
    EXPECT_TRUE(landed("FIRST-0001\r\nSECOND-0002\r\nTHIRD-0003\r\n")) << target.text();
}

// The program renders what a target has not read yet when it ends, but only
// while that is still what the clipboard offers.
TEST_F(DeliveryTest, ACopyFromTheHistoryStaysOnTheClipboardWhenTheProgramEnds) {
    ASSERT_TRUE(program->scanUntilListed("FIRST-0001"));
    ASSERT_TRUE(program->scanUntilListed("SECOND-0002", "127.0.0.2"));
    ASSERT_TRUE(waitUntil([&] { return target.text() == "FIRST-0001\r\nSECOND-0002\r\n"; })) << target.text();
    program->copyFirstHistoryEntry();
    ASSERT_TRUE(waitUntil([&] { return status() == chinese(UiString::标签6复制成功); }));
    ASSERT_TRUE(closeAndConfirm(*program));
    EXPECT_EQ(clipboardText(), "FIRST-0001");
    EXPECT_TRUE(clipboardUnicodeText() == L"FIRST-0001");
}

TEST_F(DeliveryTest, AScanIsNotTypedIntoTheProgramsOwnWindow) {
    const HWND count = program->control(CountBox.x, CountBox.y);
    SetForegroundWindow(program->mainWindow());
    PostMessageW(count, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(count, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == program->mainWindow(); }));
    ASSERT_TRUE(sendScan(ScanPort, "987654"));
    EXPECT_TRUE(waitUntil([&] { return status() == chinese(UiString::标签6粘贴失败); }));
    EXPECT_TRUE(waitUntil([&] { return listed(L"987654"); })) << "listed, to be copied from the history";
    EXPECT_EQ(windowTextOf(count), L"1") << "the repeat count box keeps its text";
}

TEST_F(DeliveryTest, AScanWhileTheCloseQuestionIsOpenLeavesItOpen) {
    PostMessageW(program->mainWindow(), WM_CLOSE, 0, 0);
    HWND box = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (box = program->findWindow("#32770")) != nullptr; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == box; }));
    ASSERT_TRUE(sendScan(ScanPort, "NOT-AN-ANSWER"));
    ASSERT_TRUE(waitUntil([&] { return listed(L"NOT-AN-ANSWER"); }));
    EXPECT_TRUE(waitUntil([&] { return status() == chinese(UiString::标签6粘贴失败); }));
    EXPECT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "the scan answered the question";
    EXPECT_TRUE(program->running());
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(box); }));
}

}  // namespace
