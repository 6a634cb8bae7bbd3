/*
 * Turns the raw text of the typing settings into values, and picks for a scan's target program
 * whether it is pasted or pressed as keys, and at what pace. Each setting has its own parser.
 * typedInto checks a program's file name against the built-in client list and the TypeInto names.
 * howTyped builds on it: Auto becomes Keys for those programs and Paste elsewhere, while a mode
 * that is set is kept as given.
 */
#include "TypingRules.h"

#include <algorithm>

#include "../base/TextRules.h"

// The program that owns the window the remote session or the virtual
// machine is shown in.
const std::string_view RemoteClients[] = {
    "mstsc.exe",        "msrdc.exe",                                        // Remote Desktop
    "RDCMan.exe",                                                           // Remote Desktop Connection Manager
    "wfica32.exe",      "CDViewer.exe",                                     // Citrix
    "vmware.exe",       "vmplayer.exe",    "vmware-vmx.exe", "vmrc.exe",   // VMware Workstation, Player, Remote Console
    "vmware-view.exe",                                                      // VMware Horizon
    "VirtualBoxVM.exe", "vmconnect.exe",                                    // VirtualBox, Hyper-V
    "vncviewer.exe",    "tvnviewer.exe",                                    // RealVNC, TigerVNC, UltraVNC; TightVNC
    "AnyDesk.exe",      "TeamViewer.exe",  "rustdesk.exe",
    "ToDesk.exe",       "SunloginClient.exe", "SunloginRemote.exe",            // ToDesk, Sunlogin (向日葵)
};

OutputMode outputModeSetting(std::string_view value) {
    value = trimSpaces(value);
    if (matchesWord(value, "paste")) return OutputMode::Paste;
    if (matchesWord(value, "type")) return OutputMode::Characters;
    if (matchesWord(value, "keys")) return OutputMode::Keys;
    return OutputMode::Auto;
}

std::optional<uint32_t> keyDelaySetting(std::string_view value) {
    value = trimSpaces(value);
    while (value.size() > 1 && value.front() == '0') value.remove_prefix(1);
    // Leading zeros are gone by now, so "0005" reads as 5. Any all-digit value still longer than
    // four digits is at least 10000, far past the cap, so it becomes MaxKeyDelayMs rather than
    // being refused.
    if (value.size() > 4 && value.find_first_not_of("0123456789") == std::string_view::npos) return MaxKeyDelayMs;
    const auto number = decimal(value, 4);
    if (!number) return std::nullopt;
    return std::min(*number, MaxKeyDelayMs);
}

std::vector<Text> programNamesSetting(std::string_view value) {
    std::vector<Text> names;
    while (!value.empty()) {
        // With no comma left, comma is the size, so the last piece is taken whole and value
        // empties. Empty pieces are skipped: "a,,b" gives "a" and "b".
        const std::size_t comma = std::min(value.find(','), value.size());
        if (const std::string_view name = trimSpaces(value.substr(0, comma)); !name.empty()) names.emplace_back(name);
        value.remove_prefix(std::min(comma + 1, value.size()));
    }
    return names;
}

bool typedInto(std::string_view programName, const std::vector<Text>& typeInto) {
    const auto named = [&](std::string_view name) { return equalsIgnoringCase(programName, name, LeadBytes()); };
    return std::any_of(std::begin(RemoteClients), std::end(RemoteClients), named) ||
           std::any_of(typeInto.begin(), typeInto.end(), [&](const Text& name) { return named(name); });
}

// Only Auto looks at the program. A listed one gets Keys at RemoteKeyDelayMs unless KeyDelay says
// otherwise, and any other gets Paste. A set mode applies everywhere, with a pace of 0 when
// KeyDelay is unset.
HowTyped howTyped(const TypingSettings& settings, std::string_view programName) {
    if (settings.mode == OutputMode::Auto && typedInto(programName, settings.typeInto))
        return {OutputMode::Keys, settings.keyDelayMs.value_or(RemoteKeyDelayMs)};
    return {settings.mode == OutputMode::Auto ? OutputMode::Paste : settings.mode, settings.keyDelayMs.value_or(0)};
}
