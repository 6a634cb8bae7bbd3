#include "AutoStartRules.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters only: a GBK trail byte is never folded into another byte.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool lead = static_cast<unsigned char>(a[i]) >= 0x80;
        if (lead) {
            if (i + 1 >= a.size() || a.substr(i, 2) != b.substr(i, 2)) return false;
            ++i;
        } else if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

Text runCommandFor(std::string_view exePath) { return "\"" + Text(exePath) + "\" " + Text(TrayArgument); }

bool runCommandStarts(std::string_view command, std::string_view exePath) {
    command = trim(command);
    std::string_view path;
    if (!command.empty() && command.front() == '"') {
        const std::size_t close = command.find('"', 1);
        if (close == std::string_view::npos) return false;
        path = command.substr(1, close - 1);
    } else {
        path = command.substr(0, command.find(' '));
    }
    return !path.empty() && sameIgnoringCase(path, exePath);
}

bool startsInTray(std::string_view arguments) { return sameIgnoringCase(trim(arguments), TrayArgument); }
