#pragma once
// UTF-8 and UTF-16, converted by the program itself: the same on every
// Windows (older ones drop an invalid sequence instead of marking it) and
// testable without one.  Free of the platform.
#include <string>
#include <string_view>

#include "../base/Text.h"

inline constexpr char16_t ReplacementCharacter = u'\uFFFD';

// A u8 literal's bytes, as the rest of the program holds text.
inline std::string_view utf8Bytes(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The bytes cut to at most `most`, before a sequence that would not fit
// whole: no character of well-formed text is cut.
std::string_view utf8Start(std::string_view bytes, std::size_t most);

// Whether the bytes are well-formed UTF-8: no stray continuation byte, no
// overlong form, no surrogate, nothing past U+10FFFF, nothing cut short.
bool isUtf8(std::string_view bytes);

// The bytes as UTF-16.  Each ill-formed part (the longest start of a
// sequence that could still have been valid, or a single byte) becomes one
// U+FFFD, as the Unicode standard recommends; nothing is cut.
std::u16string utf16FromUtf8(std::string_view bytes);

// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
Text utf8FromUtf16(std::u16string_view text);
