#pragma once
// The clipboard, as the history list's copy and the scan path use it.
#include <string>

#include "../base/Text.h"
#include "../base/WinHandles.h"

// Replaces the clipboard with text as CF_TEXT (exactly its bytes and a zero)
// and CF_UNICODETEXT, with owner as the clipboard's owner.  False when the
// clipboard could not be opened (another program holds it; the old content
// stays), or the data was not allocated or not taken.
bool setClipboardText(HWND owner, const Text& text);

// The text in the ANSI code page as UTF-16, with its terminating zero.  Put
// beside CF_TEXT so that Windows does not convert with the keyboard layout's
// code page, which turns Chinese into mojibake under an English layout.
std::wstring ansiToUtf16(const Text& text);

// A movable global memory block holding a copy of size bytes.
GlobalMemory globalBlock(const void* bytes, std::size_t size);
GlobalMemory ansiBlock(const Text& text);      // CF_TEXT: the bytes and a zero
GlobalMemory unicodeBlock(const Text& text);   // CF_UNICODETEXT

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
