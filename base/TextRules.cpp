/*
 * Implements the shared text rules: only ASCII letters are folded, and double-byte characters,
 * found by the caller's lead bytes, are compared whole.
 */
#include "TextRules.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

namespace {

template <typename View>
View trimmed(View text, View blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    // Empty or all-blank text trims to an empty view.
    if (first == View::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string_view trimSpaces(std::string_view text) { return trimmed<std::string_view>(text, " \t"); }
std::wstring_view trimSpaces(std::wstring_view text) { return trimmed<std::wstring_view>(text, L" \t"); }

std::optional<uint32_t> decimal(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // With maxDigits at most 9, as required, the value stays below 1,000,000,000 and fits in
        // 32 bits.
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b, const LeadBytes& lead) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size();) {
        // The lengths are equal, so b has as many bytes as a; which bytes pair up is decided by
        // a's lead bytes alone.
        const std::size_t length = characterLength(a, i, lead);
        if (length == 2 ? a.substr(i, 2) != b.substr(i, 2) : lower(a[i]) != lower(b[i])) return false;
        i += length;
    }
    return true;
}

bool matchesWord(std::string_view value, std::string_view asciiWord) {
    // The default LeadBytes has no lead byte, so every byte is folded on its own.
    return equalsIgnoringCase(value, asciiWord, LeadBytes());
}
