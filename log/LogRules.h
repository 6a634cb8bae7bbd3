#pragma once
// The scan log's format: one CSV line per arrival, lines ending in CR LF, in
// GBK on a Chinese Windows (code page 936), or in UTF-8 when codes are
// carried as Unicode or the system's code page has no Chinese (then a new
// file begins with the byte-order mark, so that a spreadsheet reads it
// right).  Free of the platform.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "../base/Text.h"

enum class LogResult { Typed, NotTyped, Ignored };

inline constexpr std::string_view LogHeader = "时间,客户端,结果,条码\r\n";
inline constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
// The header in UTF-8 or in the ANSI code page.
std::string_view logHeader(bool utf8);
// The side file beside the log: its lines, in the same format without the
// header, when the log could not take them.
inline constexpr std::string_view SideFileSuffix = ".pending";

inline constexpr uint32_t GbkCodePage = 936;
// Whether this run's lines are UTF-8: the words the program writes are
// Chinese, which only GBK holds among the ANSI code pages.
bool logLinesInUtf8(bool codesDecoded, uint32_t ansiCodePage);

// The side file's first line names the encoding of its lines, so that a
// run with another "Encoding" merges them right: "encoding=UTF-8" or
// "encoding=CP936", and CR LF.
Text sideFileFirstLine(uint32_t codePage);
struct SideFileStart {
    uint32_t codePage;
    std::size_t length;  // of the first line: where the lines begin
};
// What a side file's start says; one without that line (an earlier
// version's) is in `otherwise` from its very start.
SideFileStart sideFileStart(std::string_view start, uint32_t otherwise);

// A merge cut short (a crash, a kill, a full disk) left the side file's
// first lines at the log's end.  Given the log's last bytes and side lines
// from a line's start, in one encoding: the end of the side line that is
// the log's last whole line, when the side lines before it end the log too
// (as far as either goes).  The log's first line in logEnd is left out: it
// may be cut, or be the header.  Lines are unique (each has its time to
// the millisecond), so whole lines are compared.
std::optional<std::size_t> endOfMergedLines(std::string_view logEnd, std::string_view sideLines);

// How many records the bytes hold: CSV lines, each ending in LF outside
// quotes (a code may hold line ends of its own).  Bytes from a record's start.
uint64_t recordCount(std::string_view bytes);
// The end of each record, in order; bytes after the last end are none.
std::vector<std::size_t> recordEnds(std::string_view bytes);
// Where the bytes' first `lines` lines (each ending in LF) end.
std::size_t afterLines(std::string_view bytes, std::size_t lines);
// How many of the first `most` bytes are whole records.
std::size_t wholeRecords(std::string_view bytes, std::size_t most);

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
bool isFullPath(std::wstring_view name);
WidePath logFilePath(std::wstring_view runDirectory, std::wstring_view name);
