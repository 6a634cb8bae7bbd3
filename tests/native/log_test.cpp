/*
 * Checks the scan log's rules as plain functions. It covers how a code becomes a CSV field guarded
 * against spreadsheet formulas, how a log line and header are laid out in the local code page or
 * in UTF-8, where a relative log name resolves, and which code page the log uses. ScanLog is
 * driven through arrived, settle and release: lines leave in arrival order only once every earlier
 * line has an outcome, and the lines that wait are bounded. The side-file helpers are checked for
 * reading the encoding line, finding which side lines already end the log after a cut-short merge,
 * and counting records across quoted line breaks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "log/LogRules.h"
#include "encoding/Utf8.h"
#include "log/ScanLog.h"

namespace {

// Fields holding a comma, a quote, CR or LF are quoted, and their quotes doubled; a code starting
// with =, +, -, @, a tab or CR gets an apostrophe in front. The "\rcmd" case gets both, since its
// CR also forces the quotes.
TEST(LogFields, AreQuotedWhenTheyMustBeAndGuardedAgainstFormulas) {
    struct Case {
        Text code, field;
    };
    const Case cases[] = {
        {"6901234567892", "6901234567892"},
        {"", ""},
        {"条码ABC", "条码ABC"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"a=b", "a=b"},  // only the first character counts
        {"'quoted", "'quoted"},
    };
    // The code is written into the failure message, so the case that broke is named.
    for (const Case& c : cases) EXPECT_EQ(csvField(c.code), c.field) << c.code;
}

TEST(LogLines, HaveTheTimeTheClientTheResultAndTheCode) {
    // The last field is milliseconds, printed with three digits as 042.
    const LocalTime time{2026, 3, 7, 9, 5, 1, 42};
    EXPECT_EQ(logTimestamp(time), "2026-03-07 09:05:01.042");
    // Time, client, the result's label, the code as a CSV field, then CR LF.
    EXPECT_EQ(logLine(time, "192.168.1.5:50312", LogResult::Typed, "690123"),
              "2026-03-07 09:05:01.042,192.168.1.5:50312,已输入,690123\r\n");
    // The code goes through the same quoting as csvField.
    EXPECT_EQ(logLine(time, "10.0.0.2:1", LogResult::NotTyped, "a,b"), "2026-03-07 09:05:01.042,10.0.0.2:1,未输入,\"a,b\"\r\n");
    // An empty code leaves the last field empty, but the line still ends with CR LF.
    EXPECT_EQ(logLine(time, "10.0.0.2:1", LogResult::Ignored, ""), "2026-03-07 09:05:01.042,10.0.0.2:1,已忽略,\r\n");
    EXPECT_EQ(LogHeader, "时间,客户端,结果,条码\r\n");
}

TEST(LogLines, ComeInUtf8WhenCodesAreCarriedAsUnicode) {
    // Turns a char8_t literal into std::string bytes, so it can be compared with what logLine
    // gives.
    const auto utf8 = [](const char8_t* text) { return std::string(utf8Bytes(text)); };
    const LocalTime time{2026, 3, 7, 9, 5, 1, 42};
    // The last argument asks for the line in UTF-8, labels included.
    EXPECT_EQ(logLine(time, "10.0.0.2:1", LogResult::Typed, utf8(u8"货号"), true),
              utf8(u8"2026-03-07 09:05:01.042,10.0.0.2:1,已输入,货号\r\n"));
    EXPECT_EQ(logLine(time, "10.0.0.2:1", LogResult::Ignored, "", true),
              utf8(u8"2026-03-07 09:05:01.042,10.0.0.2:1,已忽略,\r\n"));
    EXPECT_EQ(logHeader(true), utf8(u8"时间,客户端,结果,条码\r\n"));
    EXPECT_EQ(logHeader(false), LogHeader);
}

TEST(LogPath, ARelativeNameIsBesideTheProgram) {
    // A relative name is joined to the folder with a backslash; a name with a drive, a UNC name,
    // or one starting with a backslash is kept as it is.
    EXPECT_EQ(logFilePath(L"C:\\Wenlo", L"scans.csv"), L"C:\\Wenlo\\scans.csv");
    EXPECT_EQ(logFilePath(L"C:\\Wenlo", L"logs\\scans.csv"), L"C:\\Wenlo\\logs\\scans.csv");
    EXPECT_EQ(logFilePath(L"C:\\Wenlo", L"D:\\logs\\scans.csv"), L"D:\\logs\\scans.csv");
    EXPECT_EQ(logFilePath(L"C:\\Wenlo", L"\\\\server\\share\\scans.csv"), L"\\\\server\\share\\scans.csv");
    EXPECT_EQ(logFilePath(L"C:\\Wenlo", L"\\logs\\scans.csv"), L"\\logs\\scans.csv");
}

const LocalTime At{2026, 1, 2, 3, 4, 5, 6};
const Text Stamp = "2026-01-02 03:04:05.006,";

TEST(ScanLogOrder, LinesAreReleasedInTheOrderOfTheArrivalsOnceEachOutcomeIsKnown) {
    ScanLog log;
    const uint64_t slow = 1, dropped = 2, refused = 3;
    log.arrived(slow, At, "p:1", "SLOW");
    log.arrived(dropped, At, "p:2", "DUP");
    log.settle(dropped, LogResult::Ignored);
    // "SLOW" still has no outcome, so "DUP" waits behind it even though it has settled.
    EXPECT_EQ(log.release(), "") << "the first line's outcome is not known yet";
    log.arrived(refused, At, "p:3", "LONG");
    log.settle(refused, LogResult::NotTyped);
    log.settle(slow, LogResult::Typed);
    // All three come out in arrival order, not in the order their outcomes came.
    EXPECT_EQ(log.release(), Stamp + "p:1,已输入,SLOW\r\n" + Stamp + "p:2,已忽略,DUP\r\n" + Stamp + "p:3,未输入,LONG\r\n");
    log.settle(slow, LogResult::NotTyped);  // settled and released already: nothing changes
    // Settling a line a second time, or a ticket never seen, leaves nothing to release.
    log.settle(999, LogResult::NotTyped);
    EXPECT_EQ(log.release(), "");
}

// A flood of double sends behind a scan that waits for its window: the lines
// wait only up to a bound, and what is past it is not kept (and counted by
// the caller); once the scan settles, lines are kept again.
TEST(ScanLogOrder, LinesWaitingBehindAnOpenScanAreBounded) {
    ScanLog log;
    log.arrived(1, At, "p:1", "OPEN");
    uint64_t ticket = 2;
    // "OPEN" and the DUP lines after it fill exactly MaxWaitingLines places.
    for (; ticket <= ScanLog::MaxWaitingLines; ++ticket) {
        ASSERT_TRUE(log.arrived(ticket, At, "p:1", "DUP"));
        log.settle(ticket, LogResult::Ignored);
    }
    // The next line is refused; the false result is what the caller counts as lost.
    EXPECT_FALSE(log.arrived(ticket, At, "p:1", "DUP"));
    log.settle(ticket++, LogResult::Ignored);  // nothing of it waits
    log.settle(1, LogResult::Typed);
    const Text released = log.release();
    // Exactly the bounded number of lines is released, the refused one not among them.
    EXPECT_EQ(std::count(released.begin(), released.end(), '\n'), static_cast<long>(ScanLog::MaxWaitingLines));
    EXPECT_TRUE(log.arrived(ticket, At, "p:1", "NEXT"));
}

TEST(ScanLogOrder, AtExitLinesWithoutAnOutcomeAreWrittenAsNotTyped) {
    ScanLog log;
    log.arrived(7, At, "p:1", "AWAITED");
    // Gives each line still open the outcome passed in, so release can write it at exit.
    log.settleAll(LogResult::NotTyped);
    EXPECT_EQ(log.release(), Stamp + "p:1,未输入,AWAITED\r\n");
}

// The program's words are Chinese: only GBK holds them among the ANSI code
// pages, and anywhere else the log is UTF-8, with or without "Encoding".
TEST(LogEncoding, IsGbkOnlyOnAChineseWindowWithoutEncoding) {
    // Only code page 936 with the first argument false keeps the local encoding; the flag set, or
    // any other page, including 950, gives UTF-8.
    EXPECT_FALSE(logLinesInUtf8(false, 936));
    EXPECT_TRUE(logLinesInUtf8(true, 936));
    EXPECT_TRUE(logLinesInUtf8(false, 1252));
    EXPECT_TRUE(logLinesInUtf8(false, 950));
    EXPECT_TRUE(logLinesInUtf8(false, 65001));
}

TEST(SideFileStart, NamesTheEncodingOfItsLines) {
    EXPECT_EQ(sideFileFirstLine(65001), "encoding=UTF-8\r\n");
    EXPECT_EQ(sideFileFirstLine(936), "encoding=CP936\r\n");
    struct Case {
        const char* name;
        std::string start;
        uint32_t codePage;
        std::size_t length;
    };
    const Case cases[] = {
        {"UTF-8", "encoding=UTF-8\r\n2026-03-07", 65001, 16},
        {"GBK", "encoding=CP936\r\n", 936, 16},
        {"any case, LF alone", "encoding=cp1252\n", 1252, 16},
        {"an earlier version's side file", "2026-03-07 09:05:01.042,p:1,", 950, 0},
        {"the line cut short", "encoding=UTF", 950, 0},
        {"a name not known", "encoding=latin\r\nx", 950, 16},
    };
    for (const Case& c : cases) {
        // 950 is the code page to fall back on: a start without a full encoding line gets it with
        // length 0, while an unknown name gets it and still skips its 16-byte line.
        const SideFileStart start = sideFileStart(c.start, 950);
        EXPECT_EQ(start.codePage, c.codePage) << c.name;
        EXPECT_EQ(start.length, c.length) << c.name;
    }
}

// A merge cut short left the side file's first lines at the log's end: the
// next start goes on after them.
TEST(MergedLines, AreTheSideLinesThatEndTheLog) {
    const std::string header = "时间,客户端,结果,条码\r\n";
    const std::string a = "09:00:01.001,p:1,已输入,A\r\n", b = "09:00:01.001,p:1,已输入,B\r\n",
                      c = "09:00:02.500,p:1,未输入,\"C\r\nD\"\r\n", d = "09:00:03.000,p:2,已输入,E\r\n";
    const std::string side = a + b + c + d;
    struct Case {
        const char* name;
        std::string logEnd, side;
        std::optional<std::size_t> end;
    };
    const Case cases[] = {
        {"nothing merged", header + "08:59:00.000,p:1,已输入,Z\r\n", side, std::nullopt},
        {"two lines merged", header + a + b, side, (a + b).size()},
        {"a code with a line end of its own", header + a + b + c, side, (a + b + c).size()},
        {"all merged", header + side, side, side.size()},
        {"the last one cut by a full disk", header + a + b + c.substr(0, 9), side, (a + b).size()},
        {"the log's end reaches not back to the first", "已输入,A\r\n" + b + c, side, (a + b + c).size()},
        {"the same line once more, but not after the others", header + d + b, side, std::nullopt},
        {"only the header", header, side, std::nullopt},
        {"a new log", "", side, std::nullopt},
        {"blank lines name nothing", header + "\r\n", "\r\n" + a, std::nullopt},
    };
    // The result is the number of side bytes already at the log's end, or none when the end is not
    // a run of whole side lines from the first one on.
    for (const Case& c : cases) EXPECT_EQ(endOfMergedLines(c.logEnd, c.side), c.end) << c.name;
}

TEST(RecordCount, CountsLinesNotLineEndsInsideACode) {
    EXPECT_EQ(recordCount(""), 0u);
    EXPECT_EQ(recordCount("a,1\r\nb,2\r\n"), 2u);
    const std::string records = "a,\"two\r\nlines\"\r\nb,\"say \"\"hi\"\"\"\r\n";
    EXPECT_EQ(recordCount(records), 2u);
    // A write cut short is taken back to the last whole record, never to a
    // line end inside a code.
    const std::size_t first = records.find("b,");
    EXPECT_EQ(wholeRecords(records, records.size()), records.size());
    // The cut falls inside b's record, so it goes back to where that record starts.
    EXPECT_EQ(wholeRecords(records, first + 3), first);
    EXPECT_EQ(wholeRecords(records, first - 1), 0u);
    // The first 8 bytes end with the CR LF inside the quoted code, which is no record's end.
    EXPECT_EQ(wholeRecords(records, 8), 0u) << "inside the quoted code";
    EXPECT_EQ(afterLines(records, 2), first);
    // Asking for more records than there are gives the whole length.
    EXPECT_EQ(afterLines(records, 9), records.size());
}

}  // namespace
