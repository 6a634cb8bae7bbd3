#include "Tooltip.h"

#include <commctrl.h>
#include <windowsx.h>

#include "../base/LateFunction.h"

namespace {

// The classic structure size: accepted by every version of the common
// controls, with or without a manifest.
TTTOOLINFOW toolInfo(HWND parent, HWND control, UiText* text) {
    TTTOOLINFOW info = {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = parent;
    info.uId = reinterpret_cast<UINT_PTR>(control);
    info.lpszText = text ? text->data() : nullptr;
    return info;
}

}  // namespace

Tooltip::Tooltip(HWND parent, HWND control) : control_(control) {
    // The common controls are loaded with the first tooltip: they add about
    // 1.7 MiB to the process, a quarter of what it commits.
    static const LateFunction<decltype(&InitCommonControlsEx)> initCommonControls("comctl32.dll",
                                                                                  "InitCommonControlsEx");
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
    if (initCommonControls) initCommonControls(&classes);
    window_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Long texts wrap instead of running off the screen.
    if (window_) SendMessageW(window_, TTM_SETMAXTIPWIDTH, 0, 400);
}

void Tooltip::setText(UiTextView text) {
    if (!window_) return;
    UiText copy(text);  // the tool takes a writable string
    TTTOOLINFOW info = toolInfo(GetParent(control_), control_, &copy);
    if (!added_)
        added_ = SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
    else
        SendMessageW(window_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void Tooltip::relayMouseMove() {
    if (!window_) return;
    const DWORD at = GetMessagePos();
    const POINT screen = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    POINT client = screen;
    ScreenToClient(control_, &client);
    MSG move = {control_, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), static_cast<DWORD>(GetMessageTime()),
                screen};
    SendMessageW(window_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}
