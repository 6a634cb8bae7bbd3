#pragma once
// The clipboard, as the history list's copy and the scan path use it.
#include <cstdint>
#include <string>

#include "../base/Text.h"
#include "../base/WinHandles.h"

// Replaces the clipboard with a code in its code page, as textBlocks makes
// it, with owner as the clipboard's owner: the user's own copy.  False when
// the clipboard could not be opened (another program holds it; the old
// content stays), or the data was not allocated or not taken.
bool setClipboardCode(HWND owner, const Text& code, uint32_t codePage);

// A movable global memory block holding a copy of size bytes.
GlobalMemory globalBlock(const void* bytes, std::size_t size);
// A code in its code page (ScanJob::codePage) as the clipboard takes it,
// converted once.  CF_TEXT: the bytes and a zero when they are ANSI, else
// the conversion.  CF_UNICODETEXT, always beside CF_TEXT: otherwise Windows
// converts with the keyboard layout's code page, which turns Chinese into
// mojibake under an English layout.
struct TextBlocks {
    GlobalMemory ansi, unicode;
};
TextBlocks textBlocks(const Text& code, uint32_t codePage);

// Holds the clipboard open for one operation; always closed on the way out.
class ClipboardSession {
public:
    explicit ClipboardSession(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;
    ~ClipboardSession() {
        if (open_) CloseClipboard();
    }
    explicit operator bool() const { return open_; }

private:
    bool open_;
};
