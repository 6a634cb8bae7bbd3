#pragma once
// The main window's one entry in the notification area.  It exists exactly
// while an icon handle is held, which is only while the shell has accepted
// the entry; the handle is released after the shell has been told, and a
// fresh one is built every time the entry is set.
#include <optional>
#include <string_view>

#include "../base/MainWindowIds.h"
#include "../base/Text.h"
#include "../base/WinHandles.h"

inline constexpr UINT TrayIconId = 100;
inline constexpr UINT TrayCallbackMessage = MainWindowIds::TrayCallback;

class TrayIcon {
public:
    explicit TrayIcon(HWND owner) : owner_(owner) {}
    ~TrayIcon() { remove(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds or replaces the entry with an icon built from an ICO file's bytes;
    // with no usable image the entry is deleted.  present() tells whether the
    // shell took it.
    void set(std::optional<std::string_view> image, std::optional<UiTextView> tip);
    void remove() { set(std::nullopt, std::nullopt); }
    bool present() const { return static_cast<bool>(icon_); }
    // The icon is built at the image's size scaled by DPI / 96.
    void setDpi(int dpi) { dpi_ = dpi; }

private:
    HWND owner_;
    IconHandle icon_;
    int dpi_ = 96;
};

// The tray picture: the same ICO file as the window icon, kept as data.
std::string_view trayIconImage();
