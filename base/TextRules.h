#pragma once
// Small rules on Text that settings, command lines and paths share.
#include <string_view>

// The text without the spaces and tabs around it.
std::string_view trimSpaces(std::string_view text);

// Equal but for the case of ASCII letters.  A double-byte GBK character is
// compared whole, so that its trail byte is never folded like a letter.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
