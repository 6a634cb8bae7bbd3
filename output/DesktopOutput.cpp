#include "DesktopOutput.h"

#include <cstring>

#include "../encoding/CodeEncoding.h"
#include "../encoding/CodePages.h"

namespace {

GlobalMemory wideBlock(const std::wstring& wide) {
    return globalBlock(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

// A copy of the user's own: text only, none of the markers that keep scans
// out of the clipboard history.
bool putOnClipboard(HWND owner, GlobalMemory ansi, GlobalMemory unicode) {
    if (!ansi || !unicode) return false;
    ClipboardSession clipboard(owner);
    if (!clipboard || !EmptyClipboard()) return false;
    // Once taken, a block is the system's.
    const bool taken = SetClipboardData(CF_TEXT, ansi.get()) != nullptr;
    if (taken) ansi.release();
    if (SetClipboardData(CF_UNICODETEXT, unicode.get())) unicode.release();
    return taken;
}

}  // namespace

GlobalMemory globalBlock(const void* bytes, std::size_t size) {
    GlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return block;
    void* target = GlobalLock(block.get());
    if (!target) return GlobalMemory();
    std::memcpy(target, bytes, size);
    GlobalUnlock(block.get());
    return block;
}

// Bytes in the ANSI code page go as they are, whatever they hold.
GlobalMemory ansiBlock(const Text& code, uint32_t codePage) {
    if (codePage == AnsiCodePage) return globalBlock(code.c_str(), code.size() + 1);
    const Text ansi = ansiOf(utf16Of(code, codePage));
    return globalBlock(ansi.c_str(), ansi.size() + 1);
}

GlobalMemory unicodeBlock(const Text& code, uint32_t codePage) { return wideBlock(utf16Of(code, codePage)); }

bool setClipboardText(HWND owner, const Text& text) {
    return putOnClipboard(owner, ansiBlock(text, AnsiCodePage), unicodeBlock(text, AnsiCodePage));
}

bool setClipboardText(HWND owner, const std::wstring& text) {
    const Text ansi = ansiOf(text);
    return putOnClipboard(owner, globalBlock(ansi.c_str(), ansi.size() + 1), wideBlock(text));
}
