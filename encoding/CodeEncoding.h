#pragma once
// What the "Encoding" key says a sender's bytes are, and the code page each
// code is read in.  Free of the platform.
#include <cstdint>
#include <string>
#include <string_view>

#include "../base/TextRules.h"

// The code pages by their Windows numbers; 0 is the system's ANSI code page.
inline constexpr uint32_t AnsiCodePage = 0;
inline constexpr uint32_t Utf8CodePage = 65001;

// What the system tells of the code page that codes not in UTF-8 are read
// in: its lead bytes, and "…" in it ("..." where it has none).  An ANSI code
// page may be UTF-8 itself (the "Beta: Use Unicode UTF-8" option).
struct CodePageFacts {
    LeadBytes lead;
    std::string ellipsis = "...";
    bool utf8 = false;
    // GB18030: a lead byte and a digit begin a character of four bytes.
    bool fourByteSequences = false;
};

struct CodeEncoding {
    enum class Kind {
        Bytes,     // no key: the ANSI code page, bytes unchanged, as always
        CodePage,  // this one code page (UTF-8 is 65001)
        Auto,      // UTF-8 when the code is that and more than ASCII, else ANSI
    };
    Kind kind = Kind::Bytes;
    uint32_t codePage = AnsiCodePage;

    // Codes are carried as Unicode: everything but the bytes of old.
    bool decoded() const { return kind != Kind::Bytes; }
    bool operator==(const CodeEncoding&) const = default;
};

// The key's value: blank, or one the program does not know, is no key;
// "UTF-8" (or "UTF8", any case), "auto", or a code page's number.  Whether
// that code page is installed is the system's to tell.
CodeEncoding encodingSetting(std::string_view value);

// Under "auto": valid UTF-8 that holds a byte beyond ASCII.  A short text in
// GBK can happen to be that too.
bool looksUtf8(std::string_view bytes);

// The code page a code's bytes are read in.
uint32_t codePageOf(const CodeEncoding& encoding, std::string_view bytes);
