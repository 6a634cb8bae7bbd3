/*
 * Tells the settings file's encoding from its opening mark or, without one, from its content, and
 * turns UTF-16 and marked UTF-8 into UTF-8 without the mark. It then reads a key's values from
 * that text, line by line, as the system's profile reader would.
 */
#include "SettingsText.h"

#include <algorithm>

#include "../base/TextRules.h"
#include "../encoding/Utf8.h"

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeMark = "\xFF\xFE";
constexpr std::string_view Utf16BeMark = "\xFE\xFF";

bool beyondAscii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A last odd byte is no character and is left out.
Text utf8OfUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]), second = static_cast<unsigned char>(bytes[at + 1]);
        // Little-endian 0x41 0x00 and big-endian 0x00 0x41 both give the unit 0x0041.
        units.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
    }
    return utf8FromUtf16(units);
}

// A value in matching quotes, as the profile reader gives it.
std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

SettingsText settingsTextOf(std::string_view bytes) {
    if (bytes.starts_with(Utf16LeMark)) return {SettingsEncoding::Utf16, utf8OfUtf16(bytes.substr(2), false)};
    if (bytes.starts_with(Utf16BeMark)) return {SettingsEncoding::Utf16, utf8OfUtf16(bytes.substr(2), true)};
    if (bytes.starts_with(Utf8Mark)) return {SettingsEncoding::Utf8, Text(bytes.substr(Utf8Mark.size()))};
    // Without a mark, all-ASCII bytes stay Ansi, since they read alike either way; bytes beyond
    // ASCII count as UTF-8 only when well-formed.
    if (beyondAscii(bytes) && isUtf8(bytes)) return {SettingsEncoding::Utf8, Text(bytes)};
    return {SettingsEncoding::Ansi, Text(bytes)};
}

std::vector<Text> iniValues(std::string_view text, std::string_view section, std::string_view key) {
    std::vector<Text> values;
    bool inSection = false;
    while (!text.empty()) {
        // A line ends at CR or LF alike, so CRLF leaves an empty line between, which holds no key.
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const std::string_view line = trimSpaces(text.substr(0, end));
        // Steps past the line end, clamped so a last line without one ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.starts_with('[')) {
            // Without a "]", find gives npos, and npos - 1 makes substr take the rest of the line
            // as the name.
            const std::string_view name = line.substr(1, line.find(']') - 1);
            inSection = matchesWord(trimSpaces(name), section);
            continue;
        }
        const std::size_t equals = line.find('=');
        // Lines before any section header are skipped too.
        if (!inSection || equals == std::string_view::npos) continue;
        if (matchesWord(trimSpaces(line.substr(0, equals)), key))
            values.emplace_back(unquoted(trimSpaces(line.substr(equals + 1))));
    }
    return values;
}
