#pragma once
// The byte-level rules of a scan: decoding, splitting, and the repeat count.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../base/Text.h"

inline constexpr std::string_view ScanSplitter = "[ScannerGunSplitter]";

// The bytes up to, not including, the first zero byte.
std::string_view decodedView(std::string_view bytes);

// The text before the first separator (all of it when there is none),
// stepping over double-byte characters so that the separator only matches
// at a character boundary.
std::string_view firstPiece(std::string_view text, std::string_view separator);

// Full-width GB2312 digits, letters and signs become their ASCII forms.
Text mapFullWidth(std::string_view text);

// The number of Enter/Tab presses that a repeat count text asks for:
// full-width mapping, atof-style parsing, truncation to 64 bits, low 32 bits.
int32_t repeatCount(std::string_view text);
