#include "Suppression.h"

bool SuppressionWindows::admit(uint32_t address, int64_t now) {
    std::erase_if(closesAt_, [now](const auto& window) { return window.second <= now; });
    return closesAt_.emplace(address, now + PeriodMs).second;
}
