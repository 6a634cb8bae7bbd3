#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "CodePageTables.h"
#include "autostart/AutoStartRules.h"
#include "base/TextRules.h"

namespace {

TEST(TextRules, TrimSpaces) {
    EXPECT_EQ(trimSpaces(" \t a b \t"), "a b");
    EXPECT_EQ(trimSpaces(" \t "), "");
}

// Two texts compared without case, each on the code pages it is tried on.
// On 936 and 950 a trail byte is no letter; on 1252 the same byte is a
// character of its own, and the letter after it is folded.
TEST(TextRules, CompareWithoutCaseOnEachCodePage) {
    const struct {
        const char *a, *b;
        bool on936, on950, on1252;
    } cases[] = {
        {"C:\\Wenlo\\WenloScanner.EXE", "c:\\wenlo\\wenloscanner.exe", true, true, true},
        {"abc", "abd", false, false, false},
        {"ab", "abc", false, false, false},
        {"\x81\x41", "\x81\x61", false, false, true},
        {"\xCC\xF5X", "\xCC\xF5x", true, true, true},
        {"Caf\xE9" "A", "caf\xE9" "a", false, false, true},
        {"\xE9", "\xC9", false, false, false},  // é and É: only ASCII is folded
        {"x\xA4", "X\xA4", true, true, true},    // a lead byte at the very end stands alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b, Gbk936), c.on936) << c.a;
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b, Big5950), c.on950) << c.a;
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b, Western1252), c.on1252) << c.a;
    }
    EXPECT_TRUE(matchesWord("TyPe", "type"));
    EXPECT_FALSE(matchesWord("\xCC\xF5pe", "type"));
}

#ifdef _WIN32
// The tables the rules are tried on are the system's own.
TEST(LeadBytes, TheTablesAreThoseOfWindows) {
    for (const CodePageTable& table : CodePageTables) {
        if (!IsValidCodePage(table.codePage)) continue;
        const LeadBytes system =
            LeadBytes::of([&](unsigned char b) { return IsDBCSLeadByteEx(table.codePage, b) != FALSE; });
        EXPECT_EQ(system, table.lead) << table.codePage;
    }
}
#endif

TEST(AutoStartRules, TheRunValueNamesThisExecutableWithTray) {
    const std::string exe = "C:\\Wenlo\\WenloScanner.exe";
    EXPECT_EQ(runCommandFor(exe), "\"C:\\Wenlo\\WenloScanner.exe\" /tray");
    struct Case {
        const char* command;
        bool starts;
    };
    const Case cases[] = {
        {"\"C:\\Wenlo\\WenloScanner.exe\" /tray", true},
        {"\"c:\\wenlo\\WENLOSCANNER.EXE\" /tray", true},
        {"C:\\Wenlo\\WenloScanner.exe /tray", true},
        {"  \"C:\\Wenlo\\WenloScanner.exe\"", true},
        {"\"D:\\Other\\WenloScanner.exe\" /tray", false},
        {"\"C:\\Wenlo\\WenloScanner.exe /tray", false},  // the quote never closes
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(runCommandStarts(c.command, exe, Gbk936), c.starts) << c.command;
}

TEST(AutoStartRules, OnlySlashTrayStartsInTheTray) {
    for (const char* arguments : {"/tray", "/TRAY", " /Tray "}) EXPECT_TRUE(startsInTray(arguments)) << arguments;
    for (const char* arguments : {"", "tray", "/tray x", "-tray", "/trays"}) EXPECT_FALSE(startsInTray(arguments)) << arguments;
}

}  // namespace
