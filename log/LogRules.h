#pragma once
// The scan log's format: one CSV line per arrival, lines ending in CR LF, in
// the ANSI code page, or in UTF-8 when codes are carried as Unicode (then a
// new file begins with the byte-order mark).  Free of the platform.
#include <cstdint>
#include <string_view>

#include "../base/Text.h"

enum class LogResult { Typed, NotTyped, Ignored };

inline constexpr std::string_view LogHeader = "时间,客户端,结果,条码\r\n";
inline constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
// The header in UTF-8 or in the ANSI code page.
std::string_view logHeader(bool utf8);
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

// 时间,客户端,结果,条码 and CR LF, the code and the result word in UTF-8
// or in the ANSI code page.
Text logLine(const LocalTime& time, std::string_view clientAddress, LogResult result, std::string_view code,
             bool utf8 = false);

// Whether a file name is a full path ("C:\...", "\\server\...", "\...");
// any other name is taken relative to the executable's directory.
bool isFullPath(std::string_view name);
Text logFilePath(std::string_view runDirectory, std::string_view name);
