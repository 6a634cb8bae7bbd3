/*
 * Parses the Allow setting into network and mask ranges, then tests addresses against them. parse
 * splits the value on commas, spaces and tabs, reads each entry with parseIpv4 and an optional
 * /bits suffix, and rejects the whole setting if any entry is bad. allows then matches an address
 * against each range in turn.
 */
#include "AllowList.h"

#include "../base/TextRules.h"

namespace {

bool isSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

}  // namespace

std::optional<uint32_t> parseIpv4(std::string_view text) {
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        // The fourth part runs to the end of the text, so whatever follows the last dot is handed
        // to decimal whole.
        const std::size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos) return std::nullopt;
        const auto number = decimal(text.substr(0, dot), 3);
        if (!number || *number > 255) return std::nullopt;
        address = (address << 8) | *number;
        text.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return address;
}

std::optional<AllowList> AllowList::parse(std::string_view value) {
    AllowList list;
    bool anyText = false;
    while (!value.empty()) {
        if (isSeparator(value.front())) {
            // Only a comma counts as text. A value of spaces alone stays blank and allows
            // everyone, while ", ," counts as text with no entries and is rejected.
            anyText = anyText || value.front() == ',';
            value.remove_prefix(1);
            continue;
        }
        anyText = true;
        std::size_t end = 0;
        while (end < value.size() && !isSeparator(value[end])) ++end;
        const std::string_view entry = value.substr(0, end);
        value.remove_prefix(end);

        const std::size_t slash = entry.find('/');
        const auto address = parseIpv4(entry.substr(0, slash));
        if (!address) return std::nullopt;
        uint32_t prefix = 32;
        if (slash != std::string_view::npos) {
            const auto bits = decimal(entry.substr(slash + 1), 2);
            if (!bits || *bits > 32) return std::nullopt;
            prefix = *bits;
        }
        // A prefix of 0 is handled apart because shifting a 32-bit value by 32 is undefined; /24
        // gives 0xFFFFFF00.
        const uint32_t mask = prefix == 0 ? 0 : ~uint32_t(0) << (32 - prefix);
        list.ranges_.push_back({*address & mask, mask});
        list.entries_.emplace_back(entry);
    }
    // Blank: everyone, as without the key.  Only separators: no valid entry.
    if (!anyText) return everyone();
    if (list.ranges_.empty()) return std::nullopt;
    list.restricted_ = true;
    return list;
}

bool AllowList::allows(uint32_t address) const {
    if (!restricted_) return true;
    for (const Range& range : ranges_)
        if ((address & range.mask) == range.network) return true;
    return false;
}
