#include "TrayIcon.h"

#include <shellapi.h>

#include <cstddef>

#include "../base/LateFunction.h"
#include "Dpi.h"
#include "UiRules.h"
#include "resource.h"

namespace {

// The first version of the structure: the size every shell accepts.
constexpr DWORD NotifyIconDataV1Size = offsetof(NOTIFYICONDATAW, szTip) + 64 * sizeof(wchar_t);
static_assert(sizeof(void*) != 4 || NotifyIconDataV1Size == 152);
constexpr std::size_t MaxTipCharacters = 63;

// The shell is loaded when the first entry is made, not at start-up.
BOOL notifyShell(DWORD message, NOTIFYICONDATAW* data) {
    static const LateFunction<decltype(&Shell_NotifyIconW)> notify("shell32.dll", "Shell_NotifyIconW");
    return notify ? notify(message, data) : FALSE;
}

HICON buildIcon(std::string_view file, int dpi) {
    const auto image = firstIconImage(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    if (!image) return nullptr;
    auto* bytes = const_cast<PBYTE>(image->bytes);
    const auto size = static_cast<DWORD>(image->size);
    HICON icon = CreateIconFromResourceEx(bytes, size, TRUE, 0x30000, scaleToDpi(image->width, dpi),
                                          scaleToDpi(image->height, dpi), LR_DEFAULTCOLOR);
    if (!icon && image->bitsPerPixel != 16) icon = CreateIconFromResource(bytes, size, TRUE, 0x30000);
    return icon;
}

}  // namespace

void TrayIcon::set(std::optional<std::string_view> image, std::optional<UiTextView> tip) {
    IconHandle fresh(image ? buildIcon(*image, dpi_) : nullptr);
    NOTIFYICONDATAW data = {};
    data.cbSize = NotifyIconDataV1Size;
    data.hWnd = owner_;
    data.uID = TrayIconId;
    if (tip) tip->substr(0, MaxTipCharacters).copy(data.szTip, MaxTipCharacters);
    if (!fresh) {
        if (icon_) notifyShell(NIM_DELETE, &data);
        icon_.reset();
        return;
    }
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayCallbackMessage;
    data.hIcon = fresh.get();
    // An entry that the shell lost (Explorer restarted) cannot be modified:
    // it is added again.
    const bool shown = (icon_ && notifyShell(NIM_MODIFY, &data)) || notifyShell(NIM_ADD, &data);
    if (shown)
        icon_ = std::move(fresh);  // the old handle goes only after the shell was told
    else
        icon_.reset();
}

std::string_view trayIconImage() {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceA(module, TRAY_ICON_IMAGE, MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (!found) return {};
    const HGLOBAL loaded = LoadResource(module, found);  // module memory: never freed
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found));
}
