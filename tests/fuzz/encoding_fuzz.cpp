// The decoder: any bytes give UTF-16 without a crash or a cut (well-formed
// text round-trips, and ill-formed parts become U+FFFD); UTF-16 of any kind
// gives well-formed UTF-8; the setting takes any value.
#include <cstdlib>
#include <string>

#include "encoding/CodeEncoding.h"
#include "encoding/Utf8.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = utf16FromUtf8(bytes);
    check(text.size() <= bytes.size());
    check(!bytes.empty() == !text.empty());
    const std::string back = utf8FromUtf16(text);
    check(isUtf8(back));
    if (isUtf8(bytes)) {
        check(back == bytes);
    } else {
        check(text.find(ReplacementCharacter) != std::u16string::npos);
    }
    check(utf8FromUtf16(utf16FromUtf8(back)) == back);
    for (std::size_t most = 0; most <= std::min<std::size_t>(size, 8); ++most) {
        const std::string_view start = utf8Start(bytes, most);
        check(start.size() <= most && bytes.starts_with(start));
        if (isUtf8(bytes)) check(isUtf8(start));
    }

    // Any pairs of bytes as UTF-16, lone surrogates and all.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    check(isUtf8(utf8FromUtf16(units)));

    const CodeEncoding setting = encodingSetting(bytes);
    check(setting.kind != CodeEncoding::Kind::CodePage || (setting.codePage > 0 && setting.codePage <= 65535));
    const uint32_t page = codePageOf(encodingSetting("auto"), bytes);
    check(page == (looksUtf8(bytes) ? Utf8CodePage : AnsiCodePage));
    return 0;
}
