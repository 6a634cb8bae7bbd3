// The program in Windows' shell, started and driven from outside: what the
// executable carries, the notification area and its menu, starting with
// Windows, one copy at a time, and screens of another DPI.
#include <gtest/gtest.h>

#include "tests/support/WineTestSupport.h"

#include <commctrl.h>  // after <windows.h>
#include <shellapi.h>

#include "net/LocalAddressList.h"
#include "tests/e2e/ProgramDriver.h"
#include "ui/UiRules.h"

namespace {

constexpr int ScanPort = 1223;
constexpr int DrainPort = 1224;
constexpr UINT TrayCallback = WM_APP + 0x64;
constexpr char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// 标签IP's place in the main window's client area, at 96 DPI.
constexpr POINT AddressLabel = {80, 16};

HWND at(const Program& program, POINT p) { return program.control(p.x, p.y); }

using ShellTest = ProgramSuite;

// What Explorer's Properties show, and what Windows reads before the start.
TEST(Executable, CarriesItsVersionAndItsManifest) {
    const std::string exe = builtProgramPath();

    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeA(exe.c_str(), &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(PROGRAM_VERSION_MS));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(PROGRAM_VERSION_LS));
    const auto text = [&](const char* name) {
        wchar_t* value = nullptr;
        UINT size = 0;
        const std::wstring path = L"\\StringFileInfo\\080404b0\\" + toWide(name);
        return VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &size) && value
                   ? std::wstring(value)
                   : std::wstring(L"(missing)");
    };
    EXPECT_EQ(text("FileVersion"), toWide(PROGRAM_VERSION));
    EXPECT_EQ(text("ProductVersion"), toWide(PROGRAM_VERSION));
    EXPECT_EQ(text("OriginalFilename"), L"WenloScanner.exe");
    EXPECT_EQ(text("ProductName"), chinese(UiString::MainWindowTitle));
    for (const char* name : {"CompanyName", "FileDescription", "LegalCopyright"})
        EXPECT_NE(text(name), L"(missing)") << name;

    const HMODULE image = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(image);
    const HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_TRUE(found) << "no manifest";
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(image, found))),
                               SizeofResource(image, found));
    FreeLibrary(image);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10 and 11";
    EXPECT_NE(manifest.find("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"), std::string::npos) << "Windows 7";
    EXPECT_NE(manifest.find("version=\"" PROGRAM_VERSION ".0\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_EQ(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos) << "the classic controls stay";
}

// The program's entry in the notification area, as the shell names it.
NOTIFYICONDATAW trayEntryOf(HWND window) {
    NOTIFYICONDATAW data = {};
    data.cbSize = NOTIFYICONDATAW_V1_SIZE;
    data.hWnd = window;
    data.uID = 100;
    return data;
}

// Whether the shell holds the program's entry: only an entry that exists can
// be modified (with nothing to change).
bool trayEntryPresent(HWND window) {
    NOTIFYICONDATAW data = trayEntryOf(window);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Minimised, the program hides in the notification area.
bool minimiseIntoTray(HWND window) {
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return waitUntil([&] { return !IsWindowVisible(window); });
}

TEST_F(ShellTest, WhenExplorerRestartsTheTrayEntryComesBack) {
    Program program;
    ASSERT_TRUE(program.started());
    const HWND window = program.mainWindow();
    ASSERT_TRUE(minimiseIntoTray(window));
    ASSERT_TRUE(trayEntryPresent(window));
    // A restarted Explorer has lost every entry, and tells the top-level windows.
    NOTIFYICONDATAW gone = trayEntryOf(window);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &gone));
    ASSERT_FALSE(trayEntryPresent(window));
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(trayEntryPresent(window));
    EXPECT_FALSE(IsWindowVisible(window));
    // And the entry still brings the window back.
    PostMessageW(window, TrayCallback, 100, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(window) && !IsIconic(window); }));
}

// The mouse moved as the user moves it, to a point of the screen.
void moveMouseTo(POINT p) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

TEST_F(ShellTest, TheAddressShowsTheNextOnAClickAndAllOfThemWhenPointedAt) {
    Program program;
    ASSERT_TRUE(program.started());
    const TextArray addresses = LocalAddressList();
    if (addresses.empty()) GTEST_SKIP() << "this host has no address";
    const HWND label = at(program, AddressLabel);
    ASSERT_TRUE(waitUntil([&] { return windowTextOf(label) == toWide(addresses.front()); }));
    for (std::size_t click = 1; click <= addresses.size(); ++click) {
        PostMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        PostMessageW(label, WM_LBUTTONUP, 0, 0);
        const std::wstring expected = toWide(addresses[click % addresses.size()]);
        EXPECT_TRUE(waitUntil([&] { return windowTextOf(label) == expected; })) << click;
    }
    // The tooltip that lists them all is made once the mouse comes over the
    // label: until then the common controls, and their memory, stay out.
    EXPECT_FALSE(program.hasLoaded("comctl32.dll"));
    RECT r;
    GetWindowRect(label, &r);
    moveMouseTo({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    HWND tip = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (tip = program.findWindow(TOOLTIPS_CLASSA)) != nullptr; })) << "no tip shown";
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

// Keys typed as the user would, into whatever has the keyboard focus.
void pressKeys(std::initializer_list<WORD> keys) {
    for (const WORD key : keys) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wVk = input[1].ki.wVk = key;
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
    }
}

std::string runValue() {
    char value[1024] = {};
    DWORD size = sizeof value - 1;
    const RegistryKey key = openRegistryKey(HKEY_CURRENT_USER, RunKey, KEY_QUERY_VALUE);
    if (!key) return "(no key)";
    const LONG found =
        RegQueryValueExA(key.get(), "WenloScanner", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    return found == ERROR_SUCCESS ? std::string(value) : "(none)";
}

class TrayMenuTest : public ShellTest {
protected:
    void TearDown() override {
        if (const RegistryKey key = openRegistryKey(HKEY_CURRENT_USER, RunKey, KEY_SET_VALUE))
            RegDeleteValueA(key.get(), "WenloScanner");
    }
    // Hidden in the tray, then the menu of the entry, then keys into it.
    void choose(Program& program, std::initializer_list<WORD> keys) {
        const HWND window = program.mainWindow();
        if (IsWindowVisible(window)) {
            ASSERT_TRUE(minimiseIntoTray(window));
            // The shell takes the foreground from the hidden window only a
            // moment later; had it done so with the menu open, the menu
            // would lose its keys.
            ASSERT_TRUE(foregroundSettles());
        }
        PostMessageW(window, TrayCallback, 100, WM_RBUTTONUP);
        ASSERT_TRUE(waitUntil([&] { return program.findWindow("#32768") != nullptr; })) << "no menu";
        // Without a window manager the foreground can still move after the
        // program took it for its menu: the keys wait until it has held.
        ASSERT_TRUE(foregroundHolds(window)) << "the program's window did not keep the foreground for its menu";
        pressKeys(keys);
        ASSERT_TRUE(waitUntil([&] { return program.findWindow("#32768") == nullptr; })) << "the menu stays";
    }
};

TEST_F(TrayMenuTest, EachItemOfTheTrayMenuDoesWhatItSays) {
    Program program;
    ASSERT_TRUE(program.started());
    const HWND window = program.mainWindow();
    choose(program, {VK_DOWN, VK_RETURN});  // 显示窗口
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(window) && !IsIconic(window); }));

    choose(program, {VK_DOWN, VK_DOWN, VK_RETURN});  // 开机启动, on
    const std::string exe = program.folder().file("WenloScanner.exe");
    EXPECT_TRUE(waitUntil([&] { return runValue() == "\"" + exe + "\" /tray"; })) << runValue();
    choose(program, {VK_DOWN, VK_DOWN, VK_RETURN});  // 开机启动, off again
    EXPECT_TRUE(waitUntil([&] { return runValue() == "(none)"; })) << runValue();

    choose(program, {VK_UP, VK_RETURN});  // 退出: asks first
    const HWND box = waitForQuestion(program);
    ASSERT_TRUE(box);
    answer(box, IDOK);
    EXPECT_TRUE(program.waitForExit());
}

TEST_F(ShellTest, StartedWithTrayItStartsHiddenInTheTrayAndWorks) {
    Program program(std::nullopt, "/TRAY");
    ASSERT_TRUE(program.mainWindow());
    const HWND window = program.mainWindow();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(waitUntil([&] { return trayEntryPresent(window); }));
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    EXPECT_TRUE(program.scanUntilListed("FROM-THE-TRAY"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "FROM-THE-TRAY\r\n"; })) << target.text();
    PostMessageW(window, TrayCallback, 100, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(window) && !IsIconic(window); }));
}

TEST_F(ShellTest, ASecondStartBringsTheFirstBackAndEnds) {
    Program first;
    ASSERT_TRUE(first.started());
    const HWND window = first.mainWindow();
    ASSERT_TRUE(minimiseIntoTray(window));
    Program second;
    EXPECT_FALSE(second.started()) << "the second copy showed a window";
    EXPECT_TRUE(second.waitForExit(10000));
    EXPECT_EQ(second.exitCode(), 0u);
    EXPECT_FALSE(fileExists(second.folder().file("WLconfig.ini"))) << "the second copy touched its settings";
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(window) && !IsIconic(window); }));
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    EXPECT_TRUE(first.scanUntilListed("STILL-THE-FIRST"));
}

// Each child's rectangle in the client area, in the order of the children.
std::vector<RECT> childRects(HWND window) {
    std::vector<RECT> rects;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        rects.push_back(r);
    }
    return rects;
}

// The screen's DPI for the processes started from now on.
class ScreenDpi {
public:
    explicit ScreenDpi(DWORD dpi) {
        key_ = openRegistryKey(HKEY_CURRENT_USER, "Control Panel\\Desktop", KEY_QUERY_VALUE | KEY_SET_VALUE, true);
        DWORD size = sizeof before_;
        had_ = RegQueryValueExA(key_.get(), "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&before_), &size) ==
               ERROR_SUCCESS;
        RegSetValueExA(key_.get(), "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~ScreenDpi() {
        if (had_)
            RegSetValueExA(key_.get(), "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before_),
                           sizeof before_);
        else
            RegDeleteValueA(key_.get(), "LogPixels");
    }

private:
    RegistryKey key_;
    DWORD before_ = 0;
    bool had_ = false;
};

bool within(LONG got, LONG at96, int dpi) { return std::abs(got - MulDiv(at96, dpi, 96)) <= 1; }

TEST_F(ShellTest, OnAScreenAt144DpiEverythingIsOneAndAHalfTimesAsLarge) {
    std::vector<RECT> at96;
    {
        Program program;
        ASSERT_TRUE(program.started());
        at96 = childRects(program.mainWindow());
    }
    ASSERT_TRUE(waitUntil([] { return portIsFree(ScanPort) && portIsFree(DrainPort); }, 20000));
    const ScreenDpi screen(144);
    Program program;
    ASSERT_TRUE(program.started());
    RECT outer;
    GetWindowRect(program.mainWindow(), &outer);
    EXPECT_TRUE(within(outer.right - outer.left, 399, 144)) << outer.right - outer.left;
    EXPECT_TRUE(within(outer.bottom - outer.top, 332, 144)) << outer.bottom - outer.top;
    const std::vector<RECT> at144 = childRects(program.mainWindow());
    ASSERT_EQ(at144.size(), at96.size());
    for (std::size_t i = 0; i < at96.size(); ++i) {
        const RECT& a = at96[i];
        const RECT& b = at144[i];
        EXPECT_TRUE(within(b.left, a.left, 144) && within(b.top, a.top, 144) && within(b.right, a.right, 144) &&
                    within(b.bottom, a.bottom, 144))
            << "control " << i << ": " << a.left << "," << a.top << "-" << a.right << "," << a.bottom << " became "
            << b.left << "," << b.top << "-" << b.right << "," << b.bottom;
    }
    // A scan still lands.
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "AT-144-DPI"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "AT-144-DPI\r\n"; })) << target.text();
    // The tray icon is built at its scaled size, and takes the window in.
    EXPECT_TRUE(minimiseIntoTray(program.mainWindow()));
    EXPECT_TRUE(trayEntryPresent(program.mainWindow()));
}

}  // namespace
