// The main window's controls: made at their places for 96 DPI, and placed,
// sized and given fonts again for the DPI of the screen the window is on.
#include <tuple>

#include "../net/TcpListener.h"
#include "DpiScaling.h"
#include "MainWindow.h"
#include "UiRules.h"
#include "resource.h"

namespace {

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr std::string_view SongTi = "宋体";

HINSTANCE instance() { return GetModuleHandleA(nullptr); }
HGDIOBJ guiFont() { return GetStockObject(DEFAULT_GUI_FONT); }

HWND createChild(HWND parent, const char* kind, DWORD exStyle, DWORD style, int x, int y, int width,
                 int height, std::string_view text, int id = 0) {
    const HWND child = CreateWindowExA(exStyle, kind, Text(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                       x, y, width, height, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance(), nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont()), FALSE);
    return child;
}

// The history holds codes of any language: it is a Unicode control, whatever
// the window around it is.
HWND createHistoryList(HWND parent, int x, int y, int width, int height, int id) {
    const HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                                          LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                                      x, y, width, height, parent,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance(), nullptr);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont()), FALSE);
    return list;
}

HWND createEdit(HWND parent, int x, int y, int width, std::string_view text) {
    const HWND edit = createChild(parent, "EDIT", WS_EX_CLIENTEDGE, WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT,
                                  x, y, width, 22, text);
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    SendMessageA(edit, EM_SETSEL, 0, 0);
    return edit;
}

HWND createRadio(HWND parent, int x, int y, std::string_view text) {
    return createChild(parent, "BUTTON", 0,
                       WS_TABSTOP | BS_AUTORADIOBUTTON | BS_MULTILINE | BS_LEFT | BS_VCENTER, x, y, 64, 20,
                       text);
}

}  // namespace

// The controls from top to bottom, which is also the Tab order.
// They are made at their 96-DPI places, each remembered, and scaled once
// they all exist.
void MainWindow::createControls() {
    const HWND w = window_;
    const auto caption = [&](int x, int y, int width, int height, std::string_view text,
                             const LabelStyle& style = {}) {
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
    captions_.push_back(caption(17, 16, 39, 22, "本机IP:", {SongTi, -12}));
    标签IP = caption(80, 16, 193, 24, "", {SongTi, -16, Blue, true});
    captions_.push_back(caption(288, 16, 104, 16, "扫描后模拟按键"));
    单选框E = placed(createRadio(w, 296, 40, "Enter键"));
    captions_.push_back(caption(17, 56, 39, 22, "端口A:"));
    编辑框端口A = placed(createEdit(w, 82, 56, 64, "1223"));
    captions_.push_back(caption(158, 56, 40, 22, "端口:B"));
    编辑框端口B = placed(createEdit(w, 208, 56, 64, "1224"));
    单选框T = placed(createRadio(w, 296, 65, " Tab键"));
    captions_.push_back(caption(288, 95, 48, 22, "按键次数:"));
    编辑框按键次数 = placed(createEdit(w, 344, 96, 40, "1"));
    captions_.push_back(caption(17, 96, 39, 22, "客户端:"));
    标签客户端 = caption(80, 96, 193, 24, "", {SongTi, -16, Red, true});
    标签9 = caption(176, 131, 51, 16, "帮助关于", {{}, 0, RGB(0, 0, 0), false, true});
    captions_.push_back(caption(19, 134, 96, 12, "双击复制到剪辑板"));
    标签6 = caption(320, 134, 56, 12, "");
    列表框1 = placed(createHistoryList(w, 11, 154, 369, 136, HistoryListId));
    spaceHistoryRows();
    // 时钟1 exists already, stopped; the listeners start listening at once.
    服务器1 = std::make_unique<TcpListener>(ScanPort);
    服务器2 = std::make_unique<TcpListener>(DrainPort);
    // Nobody is admitted until the settings say who may connect.
    for (TcpListener* listener : {服务器1.get(), 服务器2.get()})
        listener->setAdmission([this](uint32_t peer) { return state_.options.allow && state_.options.allow->allows(peer); });
    trayIcon_ = std::make_unique<TrayIcon>(window_);
    typing_ = std::make_unique<DesktopTyping>(window_, static_cast<DeliveryOutcomes&>(*this));
    const int dpi = windowDpi(window_);
    if (dpi != BaseDpi) applyDpi(dpi, nullptr);
}

// A pixel between the rows of the history, as it always had.
void MainWindow::spaceHistoryRows() {
    const LRESULT rowHeight = SendMessageA(列表框1, LB_GETITEMHEIGHT, 0, 0);
    if (rowHeight > 0)
        SendMessageA(列表框1, LB_SETITEMHEIGHT, 0, MAKELPARAM(rowHeight + scaleToDpi(1, dpi_), 0));
}

// Everything drawn for 96 DPI is placed and sized again for dpi.  The
// window takes the rectangle Windows suggests, or at the start its own size
// scaled, centred on the screen.
void MainWindow::applyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    dpiGuiFont_ = guiFontFor(dpi);
    const HFONT font = dpiGuiFont_ ? dpiGuiFont_.get() : static_cast<HFONT>(guiFont());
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
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    for (Label* label : labels_) label->setDpi(dpi, dpiGuiFont_.get());
    spaceHistoryRows();
    trayIcon_->setDpi(dpi);
    if (trayIcon_->present()) putTrayEntry();
    // The icons at the sizes this DPI asks for; the class's are the system's.
    for (auto [which, size, icon] : {std::tuple{ICON_BIG, 32, &bigIcon_}, std::tuple{ICON_SMALL, 16, &smallIcon_}}) {
        const int pixels = scaleToDpi(size, dpi);
        IconHandle fresh(static_cast<HICON>(LoadImageA(instance(), DEFAULT_ICON_NAME, IMAGE_ICON, pixels, pixels, 0)));
        if (!fresh) continue;
        SendMessageA(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(fresh.get()));
        *icon = std::move(fresh);  // the old one goes once the window holds the new
    }
}
