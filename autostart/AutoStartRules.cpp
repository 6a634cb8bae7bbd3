/*
 * Builds the Run command, tells whether one starts a given executable, and recognises the tray
 * argument.
 */
#include "AutoStartRules.h"

#include "../base/TextRules.h"

Text runCommandFor(std::string_view exePath) { return "\"" + Text(exePath) + "\" " + Text(TrayArgument); }

bool runCommandStarts(std::string_view command, std::string_view exePath, const LeadBytes& lead) {
    command = trimSpaces(command);
    std::string_view path;
    if (!command.empty() && command.front() == '"') {
        const std::size_t close = command.find('"', 1);
        // An unclosed quote matches no path.
        if (close == std::string_view::npos) return false;
        path = command.substr(1, close - 1);
    } else {
        // Unquoted, the path ends at the first space: "C:\My App\x.exe" is read as "C:\My" and
        // does not match.
        path = command.substr(0, command.find(' '));
    }
    return !path.empty() && equalsIgnoringCase(path, exePath, lead);
}

bool startsInTray(std::string_view arguments) { return matchesWord(trimSpaces(arguments), TrayArgument); }
