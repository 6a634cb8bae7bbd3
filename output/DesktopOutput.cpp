#include "DesktopOutput.h"

#include <cstring>

GlobalMemory globalBlock(const void* bytes, std::size_t size) {
    GlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return block;
    void* target = GlobalLock(block.get());
    if (!target) return GlobalMemory();
    std::memcpy(target, bytes, size);
    GlobalUnlock(block.get());
    return block;
}

GlobalMemory ansiBlock(const Text& text) { return globalBlock(text.c_str(), text.size() + 1); }

GlobalMemory unicodeBlock(const Text& text) {
    const std::wstring wide = ansiToUtf16(text);
    return globalBlock(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

std::wstring ansiToUtf16(const Text& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), units);
    return wide;
}

// A copy of the user's own: text only, none of the markers that keep scans
// out of the clipboard history.
bool setClipboardText(HWND owner, const Text& text) {
    GlobalMemory ansi = ansiBlock(text), unicode = unicodeBlock(text);
    if (!ansi || !unicode) return false;
    ClipboardSession clipboard(owner);
    if (!clipboard || !EmptyClipboard()) return false;
    // Once taken, a block is the system's.
    const bool taken = SetClipboardData(CF_TEXT, ansi.get()) != nullptr;
    if (taken) ansi.release();
    if (SetClipboardData(CF_UNICODETEXT, unicode.get())) unicode.release();
    return taken;
}
