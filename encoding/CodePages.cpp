#include "CodePages.h"

#include <windows.h>

#include <climits>

#include "CodeEncoding.h"
#include "Utf8.h"

std::wstring utf16Of(std::string_view bytes, uint32_t codePage) {
    if (bytes.empty()) return {};
    if (codePage == Utf8CodePage) {
        const std::u16string text = utf16FromUtf8(bytes);
        return std::wstring(text.begin(), text.end());
    }
    const UINT from = codePageInstalled(codePage) ? codePage : CP_ACP;
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX / 2));
    const int units = MultiByteToWideChar(from, 0, bytes.data(), size, nullptr, 0);
    if (units <= 0) return std::wstring(bytes.size(), L'\uFFFD');  // nothing silently gone
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(from, 0, bytes.data(), size, wide.data(), units);
    return wide;
}

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide text is UTF-16");

Text ansiOf(std::wstring_view text) { return textIn(text, AnsiCodePage); }

Text textIn(std::wstring_view text, uint32_t codePage) {
    if (text.empty()) return {};
    const UINT to = codePage != AnsiCodePage && codePageInstalled(codePage) ? codePage : GetACP();
    // UTF-8 (a system whose ANSI code page is UTF-8 too) takes no stand-in
    // character, and is the program's own.
    if (to == CP_UTF8) return utf8Of(text);
    const int size = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX / 4));
    const int length = WideCharToMultiByte(to, 0, text.data(), size, nullptr, 0, "?", nullptr);
    if (length <= 0) return Text(text.size(), '?');
    Text bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(to, 0, text.data(), size, bytes.data(), length, "?", nullptr);
    return bytes;
}

Text utf8Of(std::wstring_view text) {
    return utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

bool codePageInstalled(uint32_t codePage) { return codePage == CP_ACP || IsValidCodePage(codePage); }

namespace {

constexpr UINT Gb18030 = 54936;

UINT systemPage(uint32_t codePage) { return codePage != AnsiCodePage && codePageInstalled(codePage) ? codePage : GetACP(); }

}  // namespace

LeadBytes leadBytesOf(uint32_t codePage) {
    const UINT page = systemPage(codePage);
    const LeadBytes lead = LeadBytes::of([page](unsigned char byte) { return IsDBCSLeadByteEx(page, byte) != FALSE; });
    // GB18030 names no lead bytes, yet its characters of two bytes or four
    // each begin with one from 0x81 to 0xFE.
    return page == Gb18030 ? LeadBytes::range(0x81, 0xFE) : lead;
}

CodePageFacts codePageFactsOf(uint32_t codePage) {
    const UINT page = systemPage(codePage);
    CodePageFacts facts{leadBytesOf(codePage)};
    facts.utf8 = page == CP_UTF8;
    facts.fourByteSequences = page == Gb18030;
    // Kept only when it reads back as "…": a stand-in or a best fit (".")
    // would read as part of the code.  Converted without flags, which some
    // code pages (GB18030, ISO-2022) refuse.
    const wchar_t ellipsis = L'\u2026';
    char bytes[8] = {};
    const int length = WideCharToMultiByte(page, 0, &ellipsis, 1, bytes, sizeof bytes, nullptr, nullptr);
    wchar_t back[2] = {};
    if (length > 0 && MultiByteToWideChar(page, 0, bytes, length, back, 2) == 1 && back[0] == ellipsis)
        facts.ellipsis.assign(bytes, static_cast<std::size_t>(length));
    return facts;
}
