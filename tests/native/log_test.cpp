#include <gtest/gtest.h>

#include <algorithm>

#include "log/LogRules.h"
#include "encoding/Utf8.h"
#include "log/ScanLog.h"

namespace {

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
    for (const Case& c : cases) EXPECT_EQ(csvField(c.code), c.field) << c.code;
}

TEST(LogLines, HaveTheTimeTheClientTheResultAndTheCode) {
    const LocalTime time{2026, 3, 7, 9, 5, 1, 42};
    EXPECT_EQ(logTimestamp(time), "2026-03-07 09:05:01.042");
    EXPECT_EQ(logLine(time, "192.168.1.5:50312", LogResult::Typed, "690123"),
              "2026-03-07 09:05:01.042,192.168.1.5:50312,已输入,690123\r\n");
    EXPECT_EQ(logLine(time, "10.0.0.2:1", LogResult::NotTyped, "a,b"), "2026-03-07 09:05:01.042,10.0.0.2:1,未输入,\"a,b\"\r\n");
    EXPECT_EQ(logLine(time, "10.0.0.2:1", LogResult::Ignored, ""), "2026-03-07 09:05:01.042,10.0.0.2:1,已忽略,\r\n");
    EXPECT_EQ(LogHeader, "时间,客户端,结果,条码\r\n");
}

TEST(LogLines, ComeInUtf8WhenCodesAreCarriedAsUnicode) {
    const auto utf8 = [](const char8_t* text) { return std::string(utf8Bytes(text)); };
    const LocalTime time{2026, 3, 7, 9, 5, 1, 42};
    EXPECT_EQ(logLine(time, "10.0.0.2:1", LogResult::Typed, utf8(u8"货号"), true),
              utf8(u8"2026-03-07 09:05:01.042,10.0.0.2:1,已输入,货号\r\n"));
    EXPECT_EQ(logLine(time, "10.0.0.2:1", LogResult::Ignored, "", true),
              utf8(u8"2026-03-07 09:05:01.042,10.0.0.2:1,已忽略,\r\n"));
    EXPECT_EQ(logHeader(true), utf8(u8"时间,客户端,结果,条码\r\n"));
    EXPECT_EQ(logHeader(false), LogHeader);
}

TEST(LogPath, ARelativeNameIsBesideTheProgram) {
    EXPECT_EQ(logFilePath("C:\\Wenlo", "scans.csv"), "C:\\Wenlo\\scans.csv");
    EXPECT_EQ(logFilePath("C:\\Wenlo", "logs\\scans.csv"), "C:\\Wenlo\\logs\\scans.csv");
    EXPECT_EQ(logFilePath("C:\\Wenlo", "D:\\logs\\scans.csv"), "D:\\logs\\scans.csv");
    EXPECT_EQ(logFilePath("C:\\Wenlo", "\\\\server\\share\\scans.csv"), "\\\\server\\share\\scans.csv");
    EXPECT_EQ(logFilePath("C:\\Wenlo", "\\logs\\scans.csv"), "\\logs\\scans.csv");
}

const LocalTime At{2026, 1, 2, 3, 4, 5, 6};
const Text Stamp = "2026-01-02 03:04:05.006,";

TEST(ScanLogOrder, LinesAreReleasedInTheOrderOfTheArrivalsOnceEachOutcomeIsKnown) {
    ScanLog log;
    const uint64_t slow = 1, dropped = 2, refused = 3;
    log.arrived(slow, At, "p:1", "SLOW");
    log.arrived(dropped, At, "p:2", "DUP");
    log.settle(dropped, LogResult::Ignored);
    EXPECT_EQ(log.release(), "") << "the first line's outcome is not known yet";
    log.arrived(refused, At, "p:3", "LONG");
    log.settle(refused, LogResult::NotTyped);
    log.settle(slow, LogResult::Typed);
    EXPECT_EQ(log.release(), Stamp + "p:1,已输入,SLOW\r\n" + Stamp + "p:2,已忽略,DUP\r\n" + Stamp + "p:3,未输入,LONG\r\n");
    log.settle(slow, LogResult::NotTyped);  // settled and released already: nothing changes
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
    for (; ticket <= ScanLog::MaxWaitingLines; ++ticket) {
        ASSERT_TRUE(log.arrived(ticket, At, "p:1", "DUP"));
        log.settle(ticket, LogResult::Ignored);
    }
    EXPECT_FALSE(log.arrived(ticket, At, "p:1", "DUP"));
    log.settle(ticket++, LogResult::Ignored);  // nothing of it waits
    log.settle(1, LogResult::Typed);
    const Text released = log.release();
    EXPECT_EQ(std::count(released.begin(), released.end(), '\n'), static_cast<long>(ScanLog::MaxWaitingLines));
    EXPECT_TRUE(log.arrived(ticket, At, "p:1", "NEXT"));
}

TEST(ScanLogOrder, AtExitLinesWithoutAnOutcomeAreWrittenAsNotTyped) {
    ScanLog log;
    log.arrived(7, At, "p:1", "AWAITED");
    log.settleAll(LogResult::NotTyped);
    EXPECT_EQ(log.release(), Stamp + "p:1,未输入,AWAITED\r\n");
}

}  // namespace
