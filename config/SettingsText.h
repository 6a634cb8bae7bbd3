#pragma once
// The settings file's text in its own encoding, and its keys as the
// system's profile reader finds them.  Notepad saves UTF-8 (with or without
// a byte-order mark) as readily as the ANSI code page, and the system's
// reader knows only the ANSI code page and UTF-16: a file in UTF-8 is read
// here instead.  Free of the platform.
#include <string_view>
#include <vector>

#include "../base/Text.h"

enum class SettingsEncoding {
    Ansi,   // no mark, and not UTF-8 beyond ASCII: the system's reader reads it
    Utf8,   // a UTF-8 mark, or well-formed UTF-8 that holds more than ASCII
    Utf16,  // a UTF-16 mark, either byte order
};

struct SettingsText {
    SettingsEncoding encoding = SettingsEncoding::Ansi;
    // The ANSI bytes as they are; otherwise UTF-8 without the mark.
    Text text;
};

SettingsText settingsTextOf(std::string_view fileBytes);

// Every value of the key in every section of that name, in the file's
// order, the way the profile reader reads one: names compared without
// regard to the case of ASCII letters; a line's leading blanks skipped; a
// section's name between "[" and the first "]"; a key up to a line's first
// "=", the value after it, both without the blanks around them; a value in
// matching quotes without them.  A line with no "=" holds no key.  The
// structure is ASCII, so UTF-8 and the double-byte ANSI code pages read
// alike (no trail byte is a line end, "=" or a blank).
std::vector<Text> iniValues(std::string_view text, std::string_view section, std::string_view key);
