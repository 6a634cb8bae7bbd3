// The settings file's text, any bytes: whether it mentions an allow-list.
// A mention is never found where no "allow" is, and one added on a line of
// its own is always found.
#include <cstdlib>
#include <string>

#include "app/ScanOptions.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool holdsWord(const std::string& text) {
    for (std::size_t at = 0; at + 5 <= text.size(); ++at) {
        std::string word = text.substr(at, 5);
        for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (word == "allow") return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool mentioned = mentionsAllow(text);
    if (mentioned) check(holdsWord(text));
    check(mentionsAllow(text + "\r\nAllow = 10.0.0.1"));
    // What the key reads decides, whatever else the file says.
    check(allowSetting(std::nullopt, mentioned).has_value() == !mentioned);
    return 0;
}
