#include <gtest/gtest.h>

#include "CodePageTables.h"
#include "config/ConfigRules.h"

namespace {

TEST(DefaultConfigContent, IsTheFiftyBytesOfTheFiveLines) {
    EXPECT_EQ(DefaultConfigContent.size(), 50u);
    EXPECT_EQ(DefaultConfigContent.substr(0, 8), "[data]\r\n");
    EXPECT_EQ(DefaultConfigContent.substr(42), "Number=1");  // no final line end
}

struct DirectoryCase {
    unsigned codePage;
    std::string path, directory;
};

class RunDirectory : public testing::TestWithParam<DirectoryCase> {};

TEST_P(RunDirectory, IsEverythingBeforeTheLastBackslash) {
    EXPECT_EQ(runDirectoryOf(GetParam().path, leadBytesFor(GetParam().codePage)), GetParam().directory)
        << GetParam().codePage;
}

// "\x95\x5C" is a GBK character whose trail byte is a backslash, and
// "\xA5\x5C" a Big5 one; on 1252 each is two characters, the second a
// backslash.  "\xE9" is é on 1252, and a lead byte on 936 and 950.
INSTANTIATE_TEST_SUITE_P(Table, RunDirectory, testing::Values(
    DirectoryCase{936, "C:\\Program Files\\Wenlo\\WenloScanner.exe", "C:\\Program Files\\Wenlo"},
    DirectoryCase{1252, "C:\\Program Files\\Wenlo\\WenloScanner.exe", "C:\\Program Files\\Wenlo"},
    DirectoryCase{936, "C:\\WenloScanner.exe", "C:"},
    DirectoryCase{936, "D:\\\x95\x5C\\a.exe", "D:\\\x95\x5C"},
    DirectoryCase{936, "D:\\\x95\x5C" "dir\\a.exe", "D:\\\x95\x5C" "dir"},
    DirectoryCase{936, "D:\\dir\\\x95\x5C" "a.exe", "D:\\dir"},
    DirectoryCase{950, "D:\\dir\\\xA5\x5C" "a.exe", "D:\\dir"},
    DirectoryCase{1252, "D:\\dir\\\x95\x5C" "a.exe", "D:\\dir\\\x95"},
    DirectoryCase{936, "D:\\扫描\\a.exe", "D:\\扫描"},
    DirectoryCase{1252, "C:\\Caf\xE9\\WenloScanner.exe", "C:\\Caf\xE9"},
    DirectoryCase{1252, "C:\\Caf\xE9\\\xE9\\a.exe", "C:\\Caf\xE9\\\xE9"},
    DirectoryCase{936, "\\\\server\\share\\a.exe", "\\\\server\\share"},
    DirectoryCase{1252, "a.exe", "a.exe"}));

TEST(LeadingBlanks, SkipsControlCharactersAndSpacesOnly) {
    EXPECT_EQ(skipLeadingBlanks(" \t\r\n\x01 data "), "data ");
    EXPECT_EQ(skipLeadingBlanks("\x7F" "x"), "\x7F" "x");
    EXPECT_EQ(skipLeadingBlanks("   "), "");
    EXPECT_EQ(skipLeadingBlanks("\xA1\xA1x"), "\xA1\xA1x");
}

}  // namespace
