// The real program, started from a fresh folder and driven from outside.
#include <gtest/gtest.h>

#include "config/ConfigRules.h"
#include "net/LocalAddressList.h"
#include "tests/e2e/ProgramDriver.h"
#include "ui/UiRules.h"

namespace {

// The port that scans arrive on, which a first start shows in the PortA box.
constexpr int ScanPort = 1223;
// The second port, shown in the PortB box: data sent to it is read and thrown away, and never
// listed or typed.
constexpr int DrainPort = 1224;
// The message that a tray icon sends to the main window; the tests post it with 100 in wParam and
// the mouse message in lParam.
constexpr UINT TrayCallback = WM_APP + 0x64;

// Control positions in the main window's client area.
constexpr POINT AddressLabel = {80, 16}, ClientLabel = {80, 96}, HelpLabel = {176, 131}, CopyLabel = {320, 134};
// The program's control() looks up the child window at each of these client points.
constexpr POINT EnterRadio = {296, 40}, TabRadio = {296, 65}, PortABox = {82, 56}, PortBBox = {208, 56},
                CountBox = {344, 96}, HistoryList = {11, 154};

HWND at(const Program& program, POINT p) { return program.control(p.x, p.y); }

using ProgramTest = ProgramSuite;

// A first start in an empty folder writes DefaultConfigContent to WLconfig.ini and shows it: ports
// 1223 and 1224, a count of 1, and Enter chosen over Tab. The outer window is 399 by 332.
TEST_F(ProgramTest, AFirstStartCreatesTheSettingsFileAndShowsIt) {
    Program program;
    ASSERT_TRUE(program.started());
    EXPECT_EQ(readFile(program.folder().file("WLconfig.ini")), DefaultConfigContent);
    EXPECT_EQ(windowTextOf(program.mainWindow()), chinese(UiString::MainWindowTitle));
    RECT outer;
    GetWindowRect(program.mainWindow(), &outer);
    EXPECT_EQ(outer.right - outer.left, 399);
    EXPECT_EQ(outer.bottom - outer.top, 332);
    EXPECT_EQ(windowTextOf(at(program, PortABox)), L"1223");
    EXPECT_EQ(windowTextOf(at(program, PortBBox)), L"1224");
    EXPECT_EQ(windowTextOf(at(program, CountBox)), L"1");
    EXPECT_TRUE(isChecked(at(program, EnterRadio)));
    EXPECT_FALSE(isChecked(at(program, TabRadio)));
    // The label shows the first local address, or 无网络 when the list is empty; toWide turns it into
    // the wide text the label holds.
    const TextArray addresses = LocalAddressList();
    // The addresses are walked once the window is up: the label fills in a moment later.
    const std::wstring address = toWide(addresses.empty() ? "无网络" : addresses.front());
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(at(program, AddressLabel)) == address; }));
    EXPECT_EQ(windowTextOf(at(program, ClientLabel)), L"");
    EXPECT_TRUE(program.history().empty());
    // The history has the keyboard focus once the window is shown.
    GUITHREADINFO focus = {};
    focus.cbSize = sizeof focus;
    // Focus is kept for each GUI thread, so the program's own thread is asked which window holds
    // it.
    const DWORD thread = GetWindowThreadProcessId(program.mainWindow(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return GetGUIThreadInfo(thread, &focus) && focus.hwndFocus == at(program, HistoryList); }));
}

// Everything from [ScannerGunSplitter] onward is dropped. The code is typed with one Enter, the
// default key and count. The clipboard still holds the code afterwards, and the client label shows
// the phone's address and port.
TEST_F(ProgramTest, AScanIsTypedIntoTheFocusedWindowAndListed) {
    Program program;
    ASSERT_TRUE(program.started());
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    TestClient phone(ScanPort);
    ASSERT_TRUE(phone.sendAll("6901234567892[ScannerGunSplitter]ignored"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "6901234567892\r\n"; })) << target.text();
    EXPECT_EQ(program.historyOf(1), std::vector<std::wstring>{L"6901234567892"});
    EXPECT_EQ(windowTextOf(at(program, ClientLabel)), L"127.0.0.1:" + std::to_wstring(phone.localPort()));
    EXPECT_EQ(clipboardText(), "6901234567892");
}

// Button=1 chooses Tab and Number=2 repeats it, so "AB12" arrives as "AB12\t\t". PortA=5000 is
// only shown, and the scan still goes to 1223, so the test relies on the program listening on 1223
// whatever PortA says.
TEST_F(ProgramTest, TabAndTheRepeatCountComeFromTheSettingsFile) {
    const std::string settings = "[data]\r\nPortA=5000\r\nPortB=1224\r\nButton=1\r\nNumber=2\r\n";
    Program program(settings);
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(isChecked(at(program, TabRadio)));
    EXPECT_FALSE(isChecked(at(program, EnterRadio)));
    EXPECT_EQ(windowTextOf(at(program, PortABox)), L"5000");
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "AB12"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "AB12\t\t"; })) << target.text();
    EXPECT_EQ(readFile(program.folder().file("WLconfig.ini")), settings);  // never rewritten
}

// Each retry of THIRD that falls inside the suppression window is dropped as well, so the loop
// keeps sending until one is accepted. After that the history holds exactly two entries.
TEST_F(ProgramTest, ASecondScanRightAfterTheFirstIsSuppressed) {
    Program program;
    ASSERT_TRUE(program.started());
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    // One phone sends a scan twice at the same moment, on two connections:
    // one of the two is handled.
    TestClient first(ScanPort), second(ScanPort);
    ASSERT_TRUE(first.sendAll("FIRST"));
    ASSERT_TRUE(second.sendAll("SECOND"));
    ASSERT_TRUE(waitUntil([&] { return program.history().size() == 1; }));
    // A scan well after the window closed is handled again; the suppressed
    // one never shows up.
    ASSERT_TRUE(waitUntil([&] {
        sendScan(ScanPort, "THIRD");
        return program.history().size() >= 2;
    }, 20000));
    const auto history = program.history();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(history[0] == L"FIRST" || history[0] == L"SECOND");
    EXPECT_EQ(history[1], L"THIRD");
}

// Two different source addresses count as two phones, so a scan 100 ms after another is typed and
// not suppressed.
TEST_F(ProgramTest, TwoPhonesScanningCloseTogetherAreBothTyped) {
    Program program;
    ASSERT_TRUE(program.started());
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "PHONE-ONE", "127.0.0.1"));
    waitUntil([] { return false; }, 100);  // the second phone scans 100 ms later
    ASSERT_TRUE(sendScan(ScanPort, "PHONE-TWO", "127.0.0.2"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "PHONE-ONE\r\nPHONE-TWO\r\n"; })) << target.text();
    EXPECT_EQ(program.historyOf(2), (std::vector<std::wstring>{L"PHONE-ONE", L"PHONE-TWO"}));
}

// The code is 3000 bytes, sent as 1400 bytes and then 1600 bytes 20 ms later. It must be joined
// into one history entry and typed as one code with one Enter.
TEST_F(ProgramTest, ALongCodeThatArrivesInTwoPartsIsTypedWhole) {
    Program program;
    ASSERT_TRUE(program.started());
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    std::string code;
    while (code.size() < 3000) code += "https://example.com/label?id=" + std::to_string(code.size()) + "&";
    code.resize(3000);
    TestClient phone(ScanPort);
    ASSERT_TRUE(phone.sendAll(std::string_view(code).substr(0, 1400)));
    waitUntil([] { return false; }, 20);  // the second segment comes 20 ms later
    ASSERT_TRUE(phone.sendAll(std::string_view(code).substr(1400)));
    EXPECT_TRUE(waitUntil([&] { return target.text() == code + "\r\n"; }))
        << target.text().size() << " bytes typed";
    EXPECT_EQ(program.historyOf(1).size(), 1u);
}

// 16 MiB sent to the drain port. Afterwards a scan on the scan port is the only entry, and the
// client label shows the scanning phone, not the drain's sender.
TEST_F(ProgramTest, Port1224IsDrainedWithoutEffect) {
    Program program;
    ASSERT_TRUE(program.started());
    TestClient drain(DrainPort);
    ASSERT_TRUE(drain.connected());
    // Far more than the socket buffers hold: the send returns only if the
    // program keeps reading.
    ASSERT_TRUE(drain.sendAll(std::string(16 << 20, '7')));
    drain.close();
    TestClient phone(ScanPort);
    ASSERT_TRUE(phone.sendAll("AFTER"));
    ASSERT_TRUE(waitUntil([&] { return program.history().size() == 1; }));
    EXPECT_EQ(program.history().front(), L"AFTER");
    EXPECT_EQ(windowTextOf(at(program, ClientLabel)), L"127.0.0.1:" + std::to_wstring(phone.localPort()));
}

// The history shows a wide form of the code, while the ANSI clipboard gets the bytes as received,
// 0x81 included.
TEST_F(ProgramTest, ADoubleClickOnAHistoryEntryCopiesIt) {
    Program program;
    ASSERT_TRUE(program.started());
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    // Its last byte begins a character that never comes: the list shows a
    // stand-in for it, and the copy still gives the code's own bytes.
    ASSERT_TRUE(sendScan(ScanPort, "条码123\x81"));
    ASSERT_TRUE(waitUntil([&] { return program.history().size() == 1; }));
    // The clipboard is emptied first, so the later check sees the double click's copy and not the
    // one made when the scan was typed.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    program.copyFirstHistoryEntry();
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(at(program, CopyLabel)) == chinese(UiString::标签6复制成功); }));
    EXPECT_EQ(clipboardText(), "条码123\x81");
    EXPECT_EQ(clipboardUnicodeText(), program.history().front());
}

// Esc asks the same question from the history list and from the count box. Cancel leaves both the
// window and the listening port as they were, and OK ends the program and releases both ports.
TEST_F(ProgramTest, EscAsksFirstCancelKeepsTheProgramAndOkEndsItFreeingThePorts) {
    Program program;
    ASSERT_TRUE(program.started());
    const HWND list = at(program, HistoryList);
    PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 1);
    HWND box = waitForQuestion(program);
    ASSERT_TRUE(box);
    EXPECT_EQ(windowTextOf(box), chinese(UiString::提示标题));
    answer(box, IDCANCEL);
    // #32770 is the dialog class the question box uses; the test waits for it to go before
    // checking the window.
    ASSERT_TRUE(waitUntil([&] { return !program.findWindow("#32770"); }));
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(IsWindowVisible(program.mainWindow()));
    EXPECT_FALSE(portIsFree(ScanPort));

    PostMessageW(at(program, CountBox), WM_KEYDOWN, VK_ESCAPE, 1);
    box = waitForQuestion(program);
    ASSERT_TRUE(box);
    answer(box, IDOK);
    ASSERT_TRUE(program.waitForExit());
    EXPECT_TRUE(portIsFree(ScanPort));
    EXPECT_TRUE(portIsFree(DrainPort));
}

// Minimising hides the window only if the tray icon was added. Single left and right clicks on the
// icon leave it hidden, and a double click restores it.
TEST_F(ProgramTest, MinimisingHidesInTheTrayAndADoubleClickThereBringsItBack) {
    Program program;
    ASSERT_TRUE(program.started());
    const HWND window = program.mainWindow();
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(window); })) << "no tray icon could be built";
    EXPECT_TRUE(IsIconic(window));
    PostMessageW(window, TrayCallback, 100, WM_LBUTTONUP);
    PostMessageW(window, TrayCallback, 100, WM_RBUTTONUP);
    // Messages to one window are served in order: once this one is answered,
    // the single clicks above have been handled, and changed nothing.
    SendMessageW(window, WM_NULL, 0, 0);
    EXPECT_FALSE(IsWindowVisible(window));
    PostMessageW(window, TrayCallback, 100, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(window) && !IsIconic(window); }));
    // A scan still lands after the round trip.
    ASSERT_TRUE(sendScan(ScanPort, "BACK"));
    EXPECT_TRUE(waitUntil([&] { return program.history().size() == 1; }));
}

TEST_F(ProgramTest, TheHelpOpensAtAPressOnItsLabelAndClosesAtAPressOnIt) {
    Program program;
    ASSERT_TRUE(program.started());
    // The help is opened twice, to show it can be opened again after it is closed. On the first
    // opening a scan is sent, to show scans are still handled while the main window is disabled.
    for (int opening = 0; opening < 2; ++opening) {
        PostMessageW(at(program, HelpLabel), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        HWND help = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (help = program.findWindow("WenloHelp")) != nullptr; }));
        EXPECT_TRUE(waitUntil([&] { return !IsWindowEnabled(program.mainWindow()); }));
        RECT rect;
        GetWindowRect(help, &rect);
        EXPECT_EQ(rect.right - rect.left, 250);
        EXPECT_EQ(rect.bottom - rect.top, 200);
        // The help is centred across the screen: on a 1024-pixel-wide screen, left is (1024 - 250)
        // / 2 = 387.
        EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 250) / 2);
        EXPECT_EQ(windowTextOf(GetWindow(help, GW_CHILD)), chinese(UiString::编辑框1));
        if (opening == 0) {  // scans are still listed while the help is open
            ASSERT_TRUE(sendScan(ScanPort, "WHILE-HELP"));
            EXPECT_TRUE(waitUntil([&] { return program.history().size() == 1; }));
        }
        // A press near the help's lower left corner, inside its 250 by 200 frame, closes it and
        // enables the main window again.
        PostMessageW(help, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 199));
        ASSERT_TRUE(waitUntil([&] { return !IsWindow(help); }));
        EXPECT_TRUE(IsWindowEnabled(program.mainWindow()));
    }
}

// Esc in the help closes only the help. Unlike Esc in the main window, it raises no #32770
// question.
TEST_F(ProgramTest, EscClosesTheHelpWithoutAQuestion) {
    Program program;
    ASSERT_TRUE(program.started());
    PostMessageW(at(program, HelpLabel), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    HWND help = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (help = program.findWindow("WenloHelp")) != nullptr; }));
    PostMessageW(help, WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(help); }));
    EXPECT_FALSE(program.findWindow("#32770"));
    EXPECT_TRUE(IsWindowEnabled(program.mainWindow()));
}

// The answer to a message sent without waiting for it.
struct QueryReply {
    LRESULT value = -1;
    bool answered = false;
    static void CALLBACK received(HWND, UINT, ULONG_PTR self, LRESULT result) {
        auto* reply = reinterpret_cast<QueryReply*>(self);
        reply->value = result;
        reply->answered = true;
    }
};

// WM_QUERYENDSESSION is sent without blocking, because the program answers it only after its
// question box is closed. Cancel makes the answer FALSE, which refuses the end of the session and
// keeps the program running.
TEST_F(ProgramTest, AShutDownQueryAnsweredCancelRefusesTheSessionEnd) {
    Program program;
    ASSERT_TRUE(program.started());
    QueryReply reply;
    SendMessageCallbackW(program.mainWindow(), WM_QUERYENDSESSION, 0, 0, &QueryReply::received,
                         reinterpret_cast<ULONG_PTR>(&reply));
    const HWND box = waitForQuestion(program);
    ASSERT_TRUE(box);
    answer(box, IDCANCEL);
    ASSERT_TRUE(waitUntil([&] { return reply.answered; }));
    EXPECT_EQ(reply.value, FALSE);
    EXPECT_TRUE(program.running());
}

}  // namespace
