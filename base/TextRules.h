#pragma once
// Small rules on Text that settings, command lines and paths share.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The text without the spaces and tabs around it.
std::string_view trimSpaces(std::string_view text);

// A decimal number of 1 to maxDigits digits (at most 9), the whole of text.
std::optional<uint32_t> decimal(std::string_view text, std::size_t maxDigits);

// Equal but for the case of ASCII letters.  A double-byte GBK character is
// compared whole, so that its trail byte is never folded like a letter.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
