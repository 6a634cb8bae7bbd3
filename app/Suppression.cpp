/*
 * Keeps each address's suppression window in a map, removing the closed ones on every call, so no
 * timer is needed.
 */
#include "Suppression.h"

bool SuppressionWindows::admit(uint32_t address, int64_t now) {
    // A window opened at 1000 closes at 1300; an arrival at exactly 1300 finds it removed and is
    // admitted.
    std::erase_if(closesAt_, [now](const auto& window) { return window.second <= now; });
    return closesAt_.emplace(address, now + PeriodMs).second;
}

bool SuppressionWindows::admitCode(uint32_t address, std::string_view code, int64_t now) {
    std::erase_if(lastCodes_, [now](const auto& window) { return window.second.closesAt <= now; });
    const auto [window, opened] = lastCodes_.try_emplace(address, LastCode{now + PeriodMs, Text(code)});
    if (opened) return true;
    if (window->second.code == code) return false;
    window->second = {now + PeriodMs, Text(code)};
    return true;
}
