#include "DesktopOutput.h"

#include <cstring>

#include "../encoding/CodeEncoding.h"
#include "../encoding/CodePages.h"

namespace {

GlobalMemory ansiBlock(const Text& ansi) { return globalBlock(ansi.c_str(), ansi.size() + 1); }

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
TextBlocks textBlocks(const Text& code, uint32_t codePage) {
    const std::wstring wide = utf16Of(code, codePage);
    return {codePage == AnsiCodePage ? ansiBlock(code) : ansiBlock(ansiOf(wide)), wideBlock(wide)};
}

bool setClipboardCode(HWND owner, const Text& code, uint32_t codePage) {
    TextBlocks blocks = textBlocks(code, codePage);
    return putOnClipboard(owner, std::move(blocks.ansi), std::move(blocks.unicode));
}
