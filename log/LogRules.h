#pragma once
// The scan log's format: one CSV line per arrival, in the ANSI code page,
// lines ending in CR LF.  Free of the platform.
#include <cstdint>
#include <string_view>

#include "../base/Text.h"

enum class LogResult { Typed, NotTyped, Ignored };

inline constexpr std::string_view LogHeader = "时间,客户端,结果,条码\r\n";
// The side file beside the log: its lines, in the same format without the
// header, when the log could not take them.
inline constexpr std::string_view SideFileSuffix = ".pending";

// One field: quoted when it holds a comma, a double quote, CR or LF (inner
// quotes doubled).  A field that a spreadsheet would take for a formula
// (starting with =, +, -, @, tab or CR) is written after an apostrophe, so
// that a code from a hostile label is shown, not run.
Text csvField(std::string_view text);

struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};

// "YYYY-MM-DD HH:MM:SS.mmm"
Text logTimestamp(const LocalTime& time);

// 时间,客户端,结果,条码 and CR LF.
Text logLine(const LocalTime& time, std::string_view clientAddress, LogResult result, std::string_view code);

// Whether a file name is a full path ("C:\...", "\\server\...", "\...");
// any other name is taken relative to the executable's directory.
bool isFullPath(std::string_view name);
Text logFilePath(std::string_view runDirectory, std::string_view name);
