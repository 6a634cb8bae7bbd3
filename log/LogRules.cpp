/*
 * Builds the scan log's CSV lines and reads the structure of log and side-file bytes, without
 * touching any file. A line is made of a timestamp, the escaped client address, a result word in
 * the run's encoding and the escaped code. sideFileFirstLine writes the side file's encoding line
 * and sideFileStart parses it back. endOfMergedLines, recordEnds, afterLines and wholeRecords find
 * the line and record boundaries the writer needs to resume or split a merge, and logFilePath
 * resolves the configured name.
 */
#include "LogRules.h"

#include "../base/TextRules.h"
#include "../encoding/CodeEncoding.h"
#include "../encoding/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string_view resultText(LogResult result, bool inUtf8) {
    if (inUtf8) {
        switch (result) {
        case LogResult::Typed: return utf8Bytes(u8"已输入");
        case LogResult::NotTyped: return utf8Bytes(u8"未输入");
        case LogResult::Ignored: return utf8Bytes(u8"已忽略");
        }
    }
    switch (result) {
    case LogResult::Typed: return "已输入";
    case LogResult::NotTyped: return "未输入";
    case LogResult::Ignored: return "已忽略";
    }
    return {};
}

}  // namespace

std::string_view logHeader(bool inUtf8) { return inUtf8 ? utf8Bytes(u8"时间,客户端,结果,条码\r\n") : LogHeader; }

Text csvField(std::string_view text) {
    Text field;
    // A leading =, +, -, @, tab or CR gets an apostrophe before any quoting, so "=1,2" becomes
    // "'=1,2" and then, because of its comma, "\"'=1,2\"".
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) field = "'";
    field += text;
    if (field.find_first_of(",\"\r\n") == Text::npos) return field;
    Text quoted = "\"";
    for (const char c : field) {
        // Each inner quote is doubled, so a"b is written "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

Text logTimestamp(const LocalTime& t) {
    char text[32];
    // Every field is zero-padded, so a millisecond of 7 is written 007; snprintf truncates rather
    // than overruns the 32-byte buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return text;
}

Text logLine(const LocalTime& time, std::string_view clientAddress, LogResult result, std::string_view code,
             bool inUtf8) {
    // Only the address and the code pass through csvField; the timestamp and the result word never
    // hold a comma or quote.
    return logTimestamp(time) + ',' + csvField(clientAddress) + ',' + Text(resultText(result, inUtf8)) + ',' +
           csvField(code) + "\r\n";
}

// Lines are in the ANSI code page only when codes arrive undecoded and that code page is GBK
// (936).
bool logLinesInUtf8(bool codesDecoded, uint32_t ansiCodePage) { return codesDecoded || ansiCodePage != GbkCodePage; }

namespace {
constexpr std::string_view FirstLineKey = "encoding=";
}  // namespace

Text sideFileFirstLine(uint32_t codePage) {
    // Code page 936 gives "encoding=CP936" and CR LF; the UTF-8 code page is named by word rather
    // than by number.
    return Text(FirstLineKey) + (codePage == Utf8CodePage ? Text("UTF-8") : "CP" + std::to_string(codePage)) + "\r\n";
}

SideFileStart sideFileStart(std::string_view start, uint32_t otherwise) {
    const std::size_t end = start.find('\n');
    // With no key, or no line end in the bytes read, the file is taken as having no first line: it
    // is wholly in `otherwise` and its lines start at 0.
    if (!start.starts_with(FirstLineKey) || end == std::string_view::npos) return {otherwise, 0};
    std::string_view name = trimSpaces(start.substr(FirstLineKey.size(), end - FirstLineKey.size()));
    if (name.ends_with('\r')) name.remove_suffix(1);
    uint32_t codePage = otherwise;
    // An unrecognised name or number keeps `otherwise`, but the first line is still skipped, since
    // length is always end + 1 here.
    if (matchesWord(name, "UTF-8")) {
        codePage = Utf8CodePage;
    } else if (name.size() > 2 && matchesWord(name.substr(0, 2), "CP")) {
        if (const auto number = decimal(name.substr(2), 5)) codePage = *number;
    }
    return {codePage, end + 1};
}

std::optional<std::size_t> endOfMergedLines(std::string_view logEnd, std::string_view sideLines) {
    const std::size_t lastEnd = logEnd.rfind('\n');
    const std::size_t firstEnd = logEnd.find('\n');
    // With fewer than two line ends, no whole line follows the possibly cut first one, so nothing
    // can be matched.
    if (lastEnd == std::string_view::npos || firstEnd == lastEnd) return std::nullopt;
    // The whole lines after the first; what follows the last line end was cut.
    const std::string_view lines = logEnd.substr(firstEnd + 1, lastEnd - firstEnd);
    // Searching from size - 2 skips the LF that ends `lines`, so `last` is the final whole line
    // together with its own line end.
    const std::size_t lastStart = lines.rfind('\n', lines.size() - 2);
    const std::string_view last = lines.substr(lastStart == std::string_view::npos ? 0 : lastStart + 1);
    const std::string_view before = lines.substr(0, lines.size() - last.size());
    if (trimSpaces(last).size() <= 2) return std::nullopt;  // a blank line names no scan
    for (std::size_t at = 0; at < sideLines.size();) {
        const std::size_t end = sideLines.find('\n', at);
        if (end == std::string_view::npos) break;
        const std::string_view sideBefore = sideLines.substr(0, at);
        // Trace: log end "X\nA\nB\n" gives before "A\n" and last "B\n"; side lines "A\nB\nC\n"
        // match at offset 2 with sideBefore "A\n", so 4 is returned and C is still to merge.
        if (sideLines.substr(at, end + 1 - at) == last && (before.ends_with(sideBefore) || sideBefore.ends_with(before)))
            return end + 1;
        at = end + 1;
    }
    return std::nullopt;
}

std::vector<std::size_t> recordEnds(std::string_view bytes) {
    std::vector<std::size_t> ends;
    bool quoted = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '"') quoted = !quoted;  // a doubled quote inside turns it back at once
        // A quoted LF inside a code therefore ends no record.
        if (bytes[at] == '\n' && !quoted) ends.push_back(at + 1);
    }
    return ends;
}

uint64_t recordCount(std::string_view bytes) { return recordEnds(bytes).size(); }

std::size_t afterLines(std::string_view bytes, std::size_t lines) {
    std::size_t at = 0;
    // A last line without an LF counts as ending at the bytes' end: min clamps npos to size - 1,
    // so `at` becomes the size.
    for (; lines > 0 && at < bytes.size(); --lines) at = std::min(bytes.find('\n', at), bytes.size() - 1) + 1;
    return at;
}

std::size_t wholeRecords(std::string_view bytes, std::size_t most) {
    std::size_t whole = 0;
    // The last record end within the first `most` bytes, or 0 when none fits; "a\nb\nc" with most
    // 3 gives 2.
    for (const std::size_t end : recordEnds(bytes.substr(0, std::min(most, bytes.size())))) whole = end;
    return whole;
}

bool isFullPath(std::wstring_view name) {
    if (name.size() >= 2 && name[1] == L':') return true;  // a drive letter
    return !name.empty() && (name[0] == L'\\' || name[0] == L'/');
}

WidePath logFilePath(std::wstring_view runDirectory, std::wstring_view name) {
    // Any other name goes under the run directory, so "log.csv" with run directory C:\app becomes
    // C:\app\log.csv.
    if (isFullPath(name)) return WidePath(name);
    return WidePath(runDirectory) + L'\\' + WidePath(name);
}
