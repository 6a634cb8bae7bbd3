// The main window's controls: made at their places for 96 DPI, and placed,
// sized and given fonts again for the DPI of the screen the window is on.
#include <algorithm>
#include <tuple>
#include <utility>

#include "../net/TcpListener.h"
#include "DpiScaling.h"
#include "MainWindow.h"
#include "UiRules.h"
#include "resource.h"

namespace {

constexpr COLORREF Red = RGB(255, 0, 0);
// 标签6, and how far left a longer text may take it: up to 帮助关于.
constexpr LayoutRect StatusAt96 = {320, 134, 56, 12};
constexpr int StatusLeftmostAt96 = 232;

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

HWND createChild(HWND parent, HFONT font, const wchar_t* kind, DWORD exStyle, DWORD style, int x, int y,
                 int width, int height, UiTextView text, int id = 0) {
    const HWND child = CreateWindowExW(exStyle, kind, UiText(text).c_str(), WS_CHILD | WS_VISIBLE | style, x, y,
                                       width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       instance(), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// The history holds codes of any language: it is a Unicode control, whatever
// the window around it is.
HWND createHistoryList(HWND parent, HFONT font, int x, int y, int width, int height, int id) {
    const HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                                          LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                                      x, y, width, height, parent,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance(), nullptr);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return list;
}

HWND createEdit(HWND parent, HFONT font, int x, int y, int width, UiTextView text) {
    const HWND edit = createChild(parent, font, L"EDIT", WS_EX_CLIENTEDGE, WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, x,
                                  y, width, 22, text);
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    SendMessageW(edit, EM_SETSEL, 0, 0);
    return edit;
}

HWND createRadio(HWND parent, HFONT font, int x, int y, UiTextView text) {
    return createChild(parent, font, L"BUTTON", 0,
                       WS_TABSTOP | BS_AUTORADIOBUTTON | BS_MULTILINE | BS_LEFT | BS_VCENTER, x, y, 64, 20, text);
}

}  // namespace

// The controls from top to bottom, which is also the Tab order.
// They are made at their 96-DPI places, each remembered, and scaled once
// they all exist.
void MainWindow::createControls() {
    const HWND w = window_;
    const HFONT f = font();
    const auto caption = [&](int x, int y, int width, int height, UiTextView text, const LabelStyle& style = {}) {
        auto label = std::make_unique<Label>(w, x, y, width, height, text, style);
        layout_.push_back({label->window(), {x, y, width, height}});
        labels_.push_back(label.get());
        return label;
    };
    const auto placed = [&](HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
        layout_.push_back({control, {r.left, r.top, r.right - r.left, r.bottom - r.top}});
        return control;
    };
    captions_.push_back(caption(17, 16, 39, 22, said(UiString::标签1), {songTi_, -12}));
    标签IP = caption(80, 16, 193, 24, L"", {songTi_, -16, Blue, true});
    captions_.push_back(caption(288, 16, 104, 16, said(UiString::标签7)));
    单选框E = placed(createRadio(w, f, 296, 40, said(UiString::单选框E)));
    captions_.push_back(caption(17, 56, 39, 22, said(UiString::标签2)));
    编辑框端口A = placed(createEdit(w, f, 82, 56, 64, L"1223"));
    captions_.push_back(caption(158, 56, 40, 22, said(UiString::标签3)));
    编辑框端口B = placed(createEdit(w, f, 208, 56, 64, L"1224"));
    单选框T = placed(createRadio(w, f, 296, 65, said(UiString::单选框T)));
    captions_.push_back(caption(288, 95, 48, 22, said(UiString::标签8)));
    编辑框按键次数 = placed(createEdit(w, f, 344, 96, 40, L"1"));
    captions_.push_back(caption(17, 96, 39, 22, said(UiString::标签4)));
    标签客户端 = caption(80, 96, 193, 24, L"", {songTi_, -16, Red, true});
    标签9 = caption(176, 131, 51, 16, said(UiString::标签9), {{}, 0, RGB(0, 0, 0), false, true});
    captions_.push_back(caption(19, 134, 96, 12, said(UiString::标签5)));
    标签6 = caption(StatusAt96.x, StatusAt96.y, StatusAt96.width, StatusAt96.height, L"");
    列表框1 = placed(createHistoryList(w, f, 11, 154, 369, 136, HistoryListId));
    spaceHistoryRows();
    // 时钟1 exists already, stopped; the listeners start listening at once.
    服务器1 = std::make_unique<TcpListener>(ScanPort);
    服务器2 = std::make_unique<TcpListener>(DrainPort);
    // Nobody is admitted until the settings say who may connect.
    for (TcpListener* listener : {服务器1.get(), 服务器2.get()})
        listener->setAdmission([this](uint32_t peer) { return state_.options.allow && state_.options.allow->allows(peer); });
    trayIcon_ = std::make_unique<TrayIcon>(window_);
    typing_ = std::make_unique<DesktopTyping>(window_, static_cast<DeliveryOutcomes&>(*this));
    // At 96 DPI on a system of another (the scale changed since the log-on),
    // the fonts too are those of 96.
    const int dpi = windowDpi(window_);
    if (dpi != BaseDpi || dpi != systemDpi())
        applyDpi(dpi, nullptr);
    else if (uiFont_)
        for (Label* label : labels_) label->setDpi(dpi, uiFont_.get());
}

// A pixel between the rows of the history, as it always had.
void MainWindow::spaceHistoryRows() {
    const LRESULT rowHeight = SendMessageW(列表框1, LB_GETITEMHEIGHT, 0, 0);
    if (rowHeight > 0)
        SendMessageW(列表框1, LB_SETITEMHEIGHT, 0, MAKELPARAM(rowHeight + scaleToDpi(1, dpi_), 0));
}

// 标签6 keeps its place for its short texts (a closing full-width "！" is
// drawn in the left of its cell, and shows though the cell does not); one
// that names a setting in full reaches left over the empty space beside
// 帮助关于, and shows whole.
void MainWindow::fitStatusLabel() {
    const LayoutRect at = scaleRect(StatusAt96, dpi_);
    const int right = at.x + at.width, leftmost = scaleToDpi(StatusLeftmostAt96, dpi_);
    const int width = 标签6->captionWidth();
    const int left = width <= at.width + at.height ? at.x : std::max(leftmost, right - width);
    MoveWindow(标签6->window(), left, at.y, right - left, at.height, TRUE);
}

// Everything drawn for 96 DPI is placed and sized again for dpi.  The
// window takes the rectangle Windows suggests, or at the start its own size
// scaled, centred on the screen.
void MainWindow::applyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    // The old font goes once no control uses it any more.
    const FontHandle previous = std::exchange(uiFont_, interfaceFontFor(dpi, language_));
    const HFONT f = font();
    if (suggested) {
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        const int width = scaleToDpi(WindowWidth, dpi), height = scaleToDpi(WindowHeight, dpi);
        MoveWindow(window_, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                   width, height, FALSE);
    }
    for (const auto& [control, at96] : layout_) {
        const LayoutRect r = scaleRect(at96, dpi);
        MoveWindow(control, r.x, r.y, r.width, r.height, TRUE);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
    }
    for (Label* label : labels_) label->setDpi(dpi, uiFont_.get());
    fitStatusLabel();
    spaceHistoryRows();
    trayIcon_->setDpi(dpi);
    if (trayIcon_->present()) putTrayEntry();
    // The icons at the sizes this DPI asks for; the class's are the system's.
    for (auto [which, size, icon] : {std::tuple{ICON_BIG, 32, &bigIcon_}, std::tuple{ICON_SMALL, 16, &smallIcon_}}) {
        const int pixels = scaleToDpi(size, dpi);
        IconHandle fresh(static_cast<HICON>(LoadImageA(instance(), DEFAULT_ICON_NAME, IMAGE_ICON, pixels, pixels, 0)));
        if (!fresh) continue;
        SendMessageW(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(fresh.get()));
        *icon = std::move(fresh);  // the old one goes once the window holds the new
    }
}
