#include "Tooltip.h"

#include <commctrl.h>

#include "../base/LateFunction.h"

namespace {

// The classic structure size: accepted by every version of the common
// controls, with or without a manifest.
TTTOOLINFOA toolInfo(HWND parent, HWND control, const Text* text) {
    TTTOOLINFOA info = {};
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = parent;
    info.uId = reinterpret_cast<UINT_PTR>(control);
    info.lpszText = text ? const_cast<char*>(text->c_str()) : nullptr;
    return info;
}

}  // namespace

Tooltip::Tooltip(HWND parent, HWND control) : control_(control) {
    // The common controls are loaded with the first tooltip, after the first show.
    static const LateFunction<decltype(&InitCommonControlsEx)> initCommonControls("comctl32.dll",
                                                                                  "InitCommonControlsEx");
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
    if (initCommonControls) initCommonControls(&classes);
    window_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // Long texts wrap instead of running off the screen.
    if (window_) SendMessageA(window_, TTM_SETMAXTIPWIDTH, 0, 400);
}

void Tooltip::setText(const Text& text) {
    if (!window_) return;
    TTTOOLINFOA info = toolInfo(GetParent(control_), control_, &text);
    if (!added_)
        added_ = SendMessageA(window_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
    else
        SendMessageA(window_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}
