/*
 * Reads the Encoding key's value into a kind and a code page, and picks the code page a sender's
 * bytes are read in, which under auto depends on the bytes themselves.
 */
#include "CodeEncoding.h"

#include <algorithm>

#include "../base/TextRules.h"
#include "Utf8.h"

CodeEncoding encodingSetting(std::string_view value) {
    value = trimSpaces(value);
    if (matchesWord(value, "UTF-8") || matchesWord(value, "UTF8"))
        return {CodeEncoding::Kind::CodePage, Utf8CodePage};
    if (matchesWord(value, "auto")) return {CodeEncoding::Kind::Auto, AnsiCodePage};
    // A code page's number: at most five digits (the largest is 65001).
    const std::optional<uint32_t> number = decimal(value, 5);
    // Zero is the ANSI page's own number and nothing above 65535 is a code page, so both count as
    // no key, as does a value decimal cannot read in five digits.
    if (!number || *number == 0 || *number > 65535) return {};
    return {CodeEncoding::Kind::CodePage, *number};
}

bool looksUtf8(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
           isUtf8(bytes);
}

uint32_t codePageOf(const CodeEncoding& encoding, std::string_view bytes) {
    switch (encoding.kind) {
    case CodeEncoding::Kind::Bytes: return AnsiCodePage;
    case CodeEncoding::Kind::CodePage: return encoding.codePage;
    case CodeEncoding::Kind::Auto: return looksUtf8(bytes) ? Utf8CodePage : AnsiCodePage;
    }
    return AnsiCodePage;
}
