// The main window's life in the notification area: hidden there when
// minimised, brought back by the entry or by a second start, the entry's
// menu, and the entry again after Explorer restarts.
#include "../autostart/AutoStart.h"
#include "MainWindow.h"
#include "UiRules.h"

// The entry, made or made again; whether the shell took it.
bool MainWindow::putTrayEntry() {
    trayIcon_->set(trayIconImage(), said(UiString::MainWindowTitle));
    return trayIcon_->present();
}

void MainWindow::minimiseToTray() {
    if (!IsIconic(window_)) return;  // ordinary moves do nothing
    // Without an entry a hidden window could never be brought back.
    if (putTrayEntry()) ShowWindow(window_, SW_HIDE);
}

// The entry is added again; should the new shell refuse it, a hidden window
// comes back as a taskbar button rather than stay out of reach.
void MainWindow::onTaskbarCreated() {
    if (!trayIcon_->present()) return;
    if (!putTrayEntry() && !IsWindowVisible(window_)) ShowWindow(window_, SW_SHOWMINNOACTIVE);
}

void MainWindow::onTrayEvent(LPARAM mouseMessage) {
    const auto action = trayActionOf(static_cast<uint32_t>(mouseMessage));
    if (action == TrayAction::LeftDoubleClick) bringBack();
    if (action == TrayAction::RightUp) showTrayMenu();
}

// From the tray, or asked by a second start: shown, restored and activated.
void MainWindow::bringBack() {
    ShowWindow(window_, SW_SHOW);        // back as a minimised taskbar button
    ShowWindow(window_, SW_SHOWNORMAL);  // restored and activated
    SetForegroundWindow(window_);
}

// The menu of the tray entry.  It needs the foreground to get keys and to
// close when the user clicks elsewhere, and the posted message after it
// lets it close at once the next time.
void MainWindow::showTrayMenu() {
    enum : UINT { Show = 1, AutoStart, Exit };
    const HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING, Show, UiText(said(UiString::菜单显示窗口)).c_str());
    AppendMenuW(menu, MF_STRING | (autoStartEnabled() ? MF_CHECKED : MF_UNCHECKED), AutoStart,
                UiText(said(UiString::菜单开机启动)).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, Exit, UiText(said(UiString::菜单退出)).c_str());
    SetMenuDefaultItem(menu, Show, FALSE);
    POINT at;
    GetCursorPos(&at);
    SetForegroundWindow(window_);
    const auto chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
    PostMessageW(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
    switch (chosen) {
    case Show: bringBack(); break;
    case AutoStart: setAutoStart(!autoStartEnabled()); break;
    case Exit:
        if (confirmClose()) DestroyWindow(window_);
        break;
    }
}
