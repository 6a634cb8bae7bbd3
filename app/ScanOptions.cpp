#include "ScanOptions.h"

std::string_view trimSpaces(std::string_view value) {
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

bool modeTypesScans(std::string_view value) {
    const std::string_view mode = trimSpaces(value);
    if (mode.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if ((mode[i] | 0x20) != "type"[i]) return false;
    return true;
}
