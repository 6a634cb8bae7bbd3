#include "ScanOptions.h"

#include "../base/TextRules.h"

bool modeTypesScans(std::string_view value) { return equalsIgnoringCase(trimSpaces(value), "type"); }

bool mentionsAllow(std::string_view fileText) {
    constexpr std::string_view Word = "allow";
    for (std::size_t at = 0; at + Word.size() <= fileText.size(); ++at) {
        if (!equalsIgnoringCase(fileText.substr(at, Word.size()), Word)) continue;
        std::size_t next = at + Word.size();
        while (next < fileText.size() && (fileText[next] == ' ' || fileText[next] == '\t')) ++next;
        if (next < fileText.size() && fileText[next] == '=') return true;
    }
    return false;
}

std::optional<AllowList> allowSetting(const std::optional<Text>& keyValue, bool mentioned) {
    if (keyValue) return AllowList::parse(*keyValue);
    if (mentioned) return std::nullopt;
    return AllowList::everyone();
}
