#include "Suppression.h"

#include <algorithm>

bool SuppressionWindows::admit(std::string_view address, int64_t now) {
    const auto found = open_.find(address);
    if (found != open_.end()) {
        ++found->second.arrivals;
        return false;
    }
    open_.emplace(Text(address), Window{now + PeriodMs, 1});
    return true;
}

void SuppressionWindows::closeDue(int64_t now) {
    std::erase_if(open_, [now](const auto& entry) { return entry.second.closesAt <= now; });
}

int32_t SuppressionWindows::nextCloseIn(int64_t now) const {
    if (open_.empty()) return 0;
    int64_t first = open_.begin()->second.closesAt;
    for (const auto& [address, window] : open_) first = std::min(first, window.closesAt);
    // A timer period of 0 would mean "stopped": a window that is overdue gets
    // the shortest tick instead.
    return static_cast<int32_t>(std::clamp<int64_t>(first - now, 1, PeriodMs));
}

int32_t SuppressionWindows::arrivals(std::string_view address) const {
    const auto found = open_.find(address);
    return found == open_.end() ? 0 : found->second.arrivals;
}
