// The settings file's text, any bytes: whether it mentions an allow-list,
// and the Allow keys read in the file's own encoding.  A mention is never
// found where no "allow" is, one added on a line of its own is always
// found, and every key that is read counts as a mention too.
#include <cstdlib>
#include <string>

#include "app/ScanOptions.h"
#include "config/SettingsText.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool holdsWord(const std::string& text) {
    for (std::size_t at = 0; at + 5 <= text.size(); ++at) {
        std::string word = text.substr(at, 5);
        for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (word == "allow") return true;
    }
    return false;
}

bool isAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const SettingsText file = settingsTextOf(bytes);
    const std::string& text = file.text;
    const bool mentioned = mentionsAllow(text);
    if (mentioned) check(holdsWord(text));
    check(mentionsAllow(text + "\r\nAllow = 10.0.0.1"));
    // What the key reads decides, whatever else the file says.
    check(allowSetting(std::nullopt, mentioned, 0).has_value() == !mentioned);

    const std::size_t keys = iniValues(text, "data", "Allow").size();
    if (keys > 0) check(mentioned);
    check(iniValues(text + "\r\n[data]\r\nAllow=10.0.0.1", "data", "Allow").size() == keys + 1);
    check(!allowSetting(Text("10.0.0.1"), true, keys + 1).has_value() || keys == 0);

    // The same text saved as UTF-16 reads alike.
    if (isAscii(text) && file.encoding == SettingsEncoding::Ansi) {
        std::string wide = "\xFF\xFE";
        for (const char c : text) wide += {c, '\0'};
        const SettingsText unicode = settingsTextOf(wide);
        check(unicode.encoding == SettingsEncoding::Utf16);
        check(iniValues(unicode.text, "data", "Allow") == iniValues(text, "data", "Allow"));
    }
    return 0;
}
