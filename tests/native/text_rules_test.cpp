#include <gtest/gtest.h>

#include "autostart/AutoStartRules.h"
#include "base/TextRules.h"

namespace {

TEST(TextRules, TrimAndCompareWithoutCase) {
    EXPECT_EQ(trimSpaces(" \t a b \t"), "a b");
    EXPECT_EQ(trimSpaces(" \t "), "");
    EXPECT_TRUE(equalsIgnoringCase("C:\\Wenlo\\WenloScanner.EXE", "c:\\wenlo\\wenloscanner.exe"));
    EXPECT_FALSE(equalsIgnoringCase("abc", "abd"));
    EXPECT_FALSE(equalsIgnoringCase("ab", "abc"));
    // 0x81 0x41 and 0x81 0x61 are two characters; the trail byte is no letter.
    EXPECT_FALSE(equalsIgnoringCase("\x81\x41", "\x81\x61"));
    EXPECT_TRUE(equalsIgnoringCase("\xCC\xF5X", "\xCC\xF5x"));
}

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
    for (const Case& c : cases) EXPECT_EQ(runCommandStarts(c.command, exe), c.starts) << c.command;
}

TEST(AutoStartRules, OnlySlashTrayStartsInTheTray) {
    for (const char* arguments : {"/tray", "/TRAY", " /Tray "}) EXPECT_TRUE(startsInTray(arguments)) << arguments;
    for (const char* arguments : {"", "tray", "/tray x", "-tray", "/trays"}) EXPECT_FALSE(startsInTray(arguments)) << arguments;
}

}  // namespace
