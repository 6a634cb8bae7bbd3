/*
 * Shows the help panel modally and waits for it to close. open builds a borderless popup centred
 * on the primary screen, with its 96-DPI layout scaled to the system DPI, and fills it with a
 * disabled multiline edit holding the help text. It then disables every other unowned top-level
 * window of the thread and runs its own message loop until the panel window is gone. A left-button
 * press posts a destroy request that the loop delivers later, while Esc and WM_CLOSE tear down at
 * once. teardown restores each window's earlier enabled state before it destroys the panel.
 */
#include "HelpWindow.h"

#include <utility>
#include <vector>

#include "../base/Text.h"
#include "../base/WindowClass.h"
#include "Dpi.h"
#include "DpiScaling.h"
#include "UiRules.h"

namespace {

constexpr wchar_t HelpClass[] = L"WenloHelp";
constexpr wchar_t OwnerClass[] = L"WenloHiddenOwner";
constexpr int HelpWidth = 250;
constexpr int HelpHeight = 200;
constexpr COLORREF HelpBackground = RGB(236, 236, 236);
constexpr COLORREF HelpTextColour = RGB(255, 0, 0);
// It acts only while destroyRequested_ is set, so a duplicate or stray post does nothing.
constexpr UINT DestroyRequest = WM_APP + 1;  // closeHelp's posted request

class HelpWindow {
public:
    bool open(HWND owner, Language language);

private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT, WPARAM, LPARAM);
    void disableOtherWindows();
    void closeHelp();
    void teardown();

    HWND window_ = nullptr;
    BrushHandle background_{CreateSolidBrush(HelpBackground)};
    FontHandle font_;  // the GUI font at the screen's DPI, when the stock one is not
    std::vector<std::pair<HWND, bool>> disabled_;  // window, enabled before
    bool destroyRequested_ = false;
};

bool HelpWindow::open(HWND owner, Language language) {
    registerWindowClass(HelpClass);
    // Drawn for 96 DPI, scaled to the screen it opens on.
    const int dpi = systemDpi();
    const LayoutRect panel = scaleRect({0, 0, HelpWidth, HelpHeight}, dpi);
    // The text area is inset one pixel at the left and is two pixels narrower and shorter than the
    // panel. At 144 DPI its left edge is 2 and its right edge is 374, so its width is 372 inside a
    // panel 375 wide.
    const LayoutRect textArea = scaleRect({1, 0, HelpWidth - 2, HelpHeight - 2}, dpi);
    const int left = (GetSystemMetrics(SM_CXSCREEN) - panel.width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - panel.height) / 2;
    window_ = CreateWindowExW(0, HelpClass, L"", WS_POPUP, left, top, panel.width, panel.height, owner,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return false;
    // Messages that come before attachment reach DefWindowProcW through the null-owner check in
    // windowProc.
    attachWindow(window_, this, &HelpWindow::windowProc);
    const HWND text = CreateWindowExW(
        0, L"EDIT", UiText(uiText(UiString::编辑框1, language)).c_str(),
        WS_CHILD | WS_VISIBLE | WS_DISABLED | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, textArea.x,
        textArea.y, textArea.width, textArea.height, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Failing here destroys the panel before any window has been disabled, so there is nothing to
    // restore.
    if (!text) {
        DestroyWindow(window_);
        return false;
    }
    font_ = interfaceFontFor(dpi, language);
    // interfaceFontFor gives null where the stock font is the right one, and the stock default GUI
    // font is set instead.
    const HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_.get()) : GetStockObject(DEFAULT_GUI_FONT);
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShowWindow(window_, SW_SHOW);
    SetFocus(window_);
    disableOtherWindows();

    // The loop tests a copy of the handle because WM_NCDESTROY sets window_ to null.
    const HWND self = window_;
    while (IsWindow(self)) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW gives 0 for WM_QUIT and -1 on failure. WM_QUIT is posted again so that the
        // caller's loop ends too, and either way teardown runs so the other windows are not left
        // disabled.
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
            teardown();
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

BOOL CALLBACK rememberTopLevel(HWND window, LPARAM list) {
    auto* windows = reinterpret_cast<std::vector<HWND>*>(list);
    if (!GetParent(window) && !GetWindow(window, GW_OWNER)) windows->push_back(window);
    return TRUE;
}

void HelpWindow::disableOtherWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), rememberTopLevel, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        // The hidden owner is never shown and takes part in nothing.
        if (window == window_ || classNameOf(window) == OwnerClass) continue;
        // Each window's earlier state is kept, so a window that was already disabled stays
        // disabled after teardown.
        disabled_.emplace_back(window, IsWindowEnabled(window) != FALSE);
        EnableWindow(window, FALSE);
    }
}

// The press only marks the window and posts the request: the destruction
// happens when the modal loop delivers it, never inside the press handler.
void HelpWindow::closeHelp() {
    destroyRequested_ = true;
    PostMessageW(window_, DestroyRequest, 0, 0);
}

// teardown may run more than once. The cleared list and the IsWindow checks make a later run do
// nothing.
void HelpWindow::teardown() {
    // Enabled again before the panel goes, so that activation returns to them.
    for (const auto& [window, enabled] : disabled_)
        if (IsWindow(window)) EnableWindow(window, enabled);
    disabled_.clear();
    if (IsWindow(window_)) DestroyWindow(window_);
}

LRESULT HelpWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: closeHelp(); return 0;
    case DestroyRequest:
        if (destroyRequested_) {
            destroyRequested_ = false;
            teardown();
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && noModifierDown()) SendMessageW(window_, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE: teardown(); return 0;
    case WM_ERASEBKGND: {
        RECT area;
        GetClientRect(window_, &area);
        FillRect(reinterpret_cast<HDC>(wParam), &area, background_.get());
        return 1;
    }
    // The disabled edit asks for WM_CTLCOLORSTATIC. It gets red text on the panel's grey, and the
    // panel's brush is returned as the background.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, HelpTextColour);
        SetBkColor(dc, HelpBackground);
        return reinterpret_cast<LRESULT>(background_.get());
    }
    case WM_NCDESTROY:
        detachWindow(window_);
        window_ = nullptr;
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK HelpWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = windowOwner<HelpWindow>(window);
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return guarded([&] { return self->handle(message, wParam, lParam); });
}

BOOL CALLBACK findOpenHelp(HWND window, LPARAM found) {
    if (classNameOf(window) == HelpClass && IsWindowVisible(window) && IsWindowEnabled(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        // Returning FALSE stops the enumeration at the first visible, enabled panel.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

WindowHandle createHiddenOwnerWindow() {
    registerWindowClass(OwnerClass);
    // This window is never shown, and disableOtherWindows skips it by its class.
    return WindowHandle(CreateWindowExW(WS_EX_TOOLWINDOW, OwnerClass, L"", 0, 0, 0, 0, 0, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr));
}

bool openHelpWindow(HWND owner, Language language) {
    // The panel's brush, font and list of disabled windows live only while open runs its loop.
    HelpWindow help;
    return help.open(owner, language);
}

bool activateOpenHelpWindow() {
    HWND help = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findOpenHelp, reinterpret_cast<LPARAM>(&help));
    if (help) SetActiveWindow(help);
    return help != nullptr;
}
