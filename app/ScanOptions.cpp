#include "ScanOptions.h"

#include <algorithm>

#include "../base/TextRules.h"

uint16_t httpPortSetting(std::string_view value) {
    const auto port = decimal(trimSpaces(value), 5);
    // The scan port and the drain port are the phone app's.
    return port && *port >= 1 && *port <= 65535 && *port != 1223 && *port != 1224 ? static_cast<uint16_t>(*port) : 0;
}

bool frameIsLines(std::string_view value) { return matchesWord(trimSpaces(value), "line"); }
bool frameIsStx(std::string_view value) { return matchesWord(trimSpaces(value), "stx"); }

namespace {

constexpr std::string_view Word = "allow";
// ＝, as a Chinese input method types it, in GBK and in UTF-8.
constexpr std::string_view WideEquals = "\xA3\xBD";
constexpr std::string_view WideEqualsUtf8 = "\xEF\xBC\x9D";

bool isEquals(std::string_view rest) {
    return rest.starts_with('=') || rest.starts_with(WideEquals) || rest.starts_with(WideEqualsUtf8);
}

// One line: "allow", spaces, then "=" (or ＝); or "allow" anywhere in what
// comes before the line's first "=", which is a key however it is spelt
// (AllowIP=, Allowed =).  After the "=" it is a value (Log=allow.csv).
bool lineMentionsAllow(std::string_view line) {
    std::size_t equals = line.size();
    for (std::size_t at = 0; at < line.size(); ++at)
        if (isEquals(line.substr(at))) {
            equals = at;
            break;
        }
    for (std::size_t at = 0; at + Word.size() <= line.size(); ++at) {
        if (!matchesWord(line.substr(at, Word.size()), Word)) continue;
        if (at < equals && equals < line.size()) return true;
        std::size_t next = at + Word.size();
        while (next < line.size() && (line[next] == ' ' || line[next] == '\t')) ++next;
        if (isEquals(line.substr(next))) return true;
    }
    return false;
}

}  // namespace

bool mentionsAllow(std::string_view fileText) {
    while (!fileText.empty()) {
        const std::size_t end = std::min(fileText.find_first_of("\r\n"), fileText.size());
        if (lineMentionsAllow(fileText.substr(0, end))) return true;
        fileText.remove_prefix(std::min(end + 1, fileText.size()));
    }
    return false;
}

std::optional<AllowList> allowSetting(const std::optional<Text>& keyValue, bool mentioned, std::size_t keys) {
    if (keys > 1) return std::nullopt;
    if (keyValue) return AllowList::parse(*keyValue);
    if (mentioned) return std::nullopt;
    return AllowList::everyone();
}
