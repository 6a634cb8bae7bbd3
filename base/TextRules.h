#pragma once
// Small rules on Text that settings, command lines and paths share.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The bytes that begin a double-byte character in a code page: 0x81 to 0xFE
// in 936 and 950, none in 1252 or UTF-8.  The system knows the code page a
// text is in (IsDBCSLeadByteEx); the rules that step through ANSI text are
// given its answer, so that they read a path or a value right on any Windows.
class LeadBytes {
public:
    LeadBytes() = default;  // a code page of single bytes
    template <typename IsLead>
    static LeadBytes of(IsLead isLead) {
        LeadBytes lead;
        for (unsigned byte = 0; byte < 256; ++byte) lead.bits_[byte] = isLead(static_cast<unsigned char>(byte));
        return lead;
    }
    // Every byte from first to last.
    static LeadBytes range(unsigned char first, unsigned char last) {
        return of([=](unsigned char b) { return b >= first && b <= last; });
    }
    bool operator()(char byte) const { return bits_[static_cast<unsigned char>(byte)]; }
    bool operator==(const LeadBytes&) const = default;

private:
    std::bitset<256> bits_;
};

// The characters of text one by one: a lead byte and the byte after it are
// one, any other byte is one; a lead byte at the very end stands alone.
inline std::size_t characterLength(std::string_view text, std::size_t at, const LeadBytes& lead) {
    return lead(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// The text without the spaces and tabs around it.
std::string_view trimSpaces(std::string_view text);
std::wstring_view trimSpaces(std::wstring_view text);

// A decimal number of 1 to maxDigits digits (at most 9), the whole of text.
std::optional<uint32_t> decimal(std::string_view text, std::size_t maxDigits);

// Equal but for the case of ASCII letters.  A double-byte character is
// compared whole, so that its trail byte is never folded like a letter.
bool equalsIgnoringCase(std::string_view a, std::string_view b, const LeadBytes& lead);

// A settings value, a command line's argument: the ASCII word, but for the
// case of its letters.  No byte beyond ASCII equals a byte of the word, so
// this needs no code page.
bool matchesWord(std::string_view value, std::string_view asciiWord);
