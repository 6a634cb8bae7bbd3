#include "TargetKeyboard.h"

#include <string_view>

#include "../encoding/CodePages.h"

Text ProgramNames::nameOf(DWORD processId) {
    if (processId == processId_ && process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) return name_;
    processId_ = processId;
    name_.clear();
    process_.reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, processId));
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (!process_ || !QueryFullProcessImageNameW(process_.get(), 0, path, &length)) return name_;
    const std::wstring_view full(path, length);
    name_ = utf8Of(full.substr(full.find_last_of(L"\\/") + 1));
    return name_;
}

namespace {

// What the key makes with these modifiers as the window's thread reads it:
// none for a dead key or more than one character.  The keyboard state of
// the program's own thread is left as it was.
std::optional<wchar_t> madeBy(HKL layout, UINT key, uint8_t modifiers, bool capsLock) {
    BYTE state[256] = {};
    if (modifiers & KeyStroke::ShiftBit) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    if (modifiers & KeyStroke::ControlBit) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    if (modifiers & KeyStroke::AltBit)
        state[VK_MENU] = state[modifiers & KeyStroke::ControlBit ? VK_RMENU : VK_LMENU] = 0x80;
    if (capsLock) state[VK_CAPITAL] = 0x01;
    constexpr UINT KeepState = 0x4;  // Windows 10 1607 on; older ones are made to forget the dead key below
    wchar_t made[4] = {};
    const UINT scanCode = MapVirtualKeyExW(key, MAPVK_VK_TO_VSC, layout);
    const int count = ToUnicodeEx(key, scanCode, state, made, 4, KeepState, layout);
    if (count < 0) {
        ToUnicodeEx(key, scanCode, state, made, 4, KeepState, layout);  // the dead key again ends it
        return std::nullopt;
    }
    if (count != 1) return std::nullopt;
    return made[0];
}

}  // namespace

std::optional<KeyStroke> layoutKeyOf(HWND window, char16_t unit) {
    const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(window, nullptr));
    const SHORT found = VkKeyScanExW(static_cast<wchar_t>(unit), layout);
    if (found == -1) return std::nullopt;
    const auto key = static_cast<uint8_t>(LOBYTE(found));
    const auto modifiers = static_cast<uint8_t>(HIBYTE(found));
    if (modifiers & ~(KeyStroke::ShiftBit | KeyStroke::ControlBit | KeyStroke::AltBit)) return std::nullopt;
    const bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    for (const uint8_t tried : {modifiers, static_cast<uint8_t>(modifiers ^ KeyStroke::ShiftBit)}) {
        if (madeBy(layout, key, tried, capsLock) != static_cast<wchar_t>(unit)) continue;
        const auto scanCode = static_cast<uint16_t>(MapVirtualKeyExW(key, MAPVK_VK_TO_VSC, layout));
        return KeyStroke{KeyStroke::Kind::Key, key, tried, scanCode, {}};
    }
    return std::nullopt;
}
