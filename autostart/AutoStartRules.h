#pragma once
// Starting with Windows: the "Run" value that starts this program hidden in
// the notification area, and the command line that asks for that.  Free of
// the platform.
#include <string_view>

#include "../base/Text.h"
#include "../base/TextRules.h"

inline constexpr std::string_view RunValueName = "WenloScanner";
inline constexpr std::string_view TrayArgument = "/tray";

// "C:\Wenlo\WenloScanner.exe" /tray, the path quoted.
Text runCommandFor(std::string_view exePath);

// Whether a Run value starts this executable: its path, quoted or not,
// compared without regard to case; lead: those of the ANSI code page.
bool runCommandStarts(std::string_view command, std::string_view exePath, const LeadBytes& lead);

// The arguments after the program's name ask to start in the notification
// area: "/tray", in any case, spaces around it allowed.  Anything else is
// ignored, as it always was.
bool startsInTray(std::string_view arguments);
