/*
 * Checks helpers for the settings file. These are the default file's exact bytes, runDirectoryOf
 * with a code page's lead-byte table, and skipLeadingBlanks. settingsTextOf detects the file's
 * encoding and yields its text, and iniValues gathers every value of a key across all sections of
 * a name. The directory rows run as a parameterised suite, one test each.
 */
#include <gtest/gtest.h>

#include "CodePageTables.h"
#include "config/ConfigRules.h"
#include "config/SettingsText.h"

namespace {

TEST(DefaultConfigContent, IsTheFiftyBytesOfTheFiveLines) {
    // Fifty bytes: [data], PortA, PortB and Button each end in CRLF (8, 12, 12 and 10 bytes),
    // which puts Number=1 at offset 42 with nothing after it.
    EXPECT_EQ(DefaultConfigContent.size(), 50u);
    EXPECT_EQ(DefaultConfigContent.substr(0, 8), "[data]\r\n");
    EXPECT_EQ(DefaultConfigContent.substr(42), "Number=1");  // no final line end
}

// One row of the directory table: the code page whose lead bytes are used, the full path, and the
// directory expected.
struct DirectoryCase {
    unsigned codePage;
    std::string path, directory;
};

class RunDirectory : public testing::TestWithParam<DirectoryCase> {};

// Double-byte characters must be stepped over as whole units, so a trail byte equal to a backslash
// is not taken as a separator. A path without any backslash comes back whole.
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

// Only bytes up to and including the space are skipped. DEL (0x7F) and high bytes such as 0xA1
// stop the scan, and an all-blank input leaves an empty result.
TEST(LeadingBlanks, SkipsControlCharactersAndSpacesOnly) {
    EXPECT_EQ(skipLeadingBlanks(" \t\r\n\x01 data "), "data ");
    EXPECT_EQ(skipLeadingBlanks("\x7F" "x"), "\x7F" "x");
    EXPECT_EQ(skipLeadingBlanks("   "), "");
    EXPECT_EQ(skipLeadingBlanks("\xA1\xA1x"), "\xA1\xA1x");
}

}  // namespace

namespace {

// Notepad saves UTF-8, with or without the mark, as readily as the ANSI
// code page; the keys are read in the file's own encoding.
TEST(SettingsText, IsReadInTheFilesOwnEncoding) {
    // Each row gives the raw file bytes, the encoding expected, and the text expected back. That
    // text drops any byte-order mark, and for UTF-16 it is converted to narrow text.
    struct Case {
        const char* name;
        std::string bytes;
        SettingsEncoding encoding;
        std::string text;
    };
    // The UTF-16 rows give an explicit length so their NUL bytes are kept. In the last row the
    // seventh byte is a lone half unit, and only "A=" comes back.
    const Case cases[] = {
        {"the default file", std::string(DefaultConfigContent), SettingsEncoding::Ansi, std::string(DefaultConfigContent)},
        {"GBK", "Log=D:\\\xBC\xC7\xC2\xBC", SettingsEncoding::Ansi, "Log=D:\\\xBC\xC7\xC2\xBC"},
        {"UTF-8 with the mark", "\xEF\xBB\xBF[data]\r\nButton=1", SettingsEncoding::Utf8, "[data]\r\nButton=1"},
        {"UTF-8 without it", "Log=D:\\\xE8\xAE\xB0\xE5\xBD\x95", SettingsEncoding::Utf8, "Log=D:\\\xE8\xAE\xB0\xE5\xBD\x95"},
        {"UTF-16", std::string("\xFF\xFE[\0d\0]\0=\0\x30\x8B", 12), SettingsEncoding::Utf16, "[d]=\xE8\xAC\xB0"},
        {"UTF-16, big end first, an odd last byte", std::string("\xFE\xFF\0A\0=\0", 7), SettingsEncoding::Utf16, "A="},
    };
    for (const Case& c : cases) {
        const SettingsText file = settingsTextOf(c.bytes);
        EXPECT_EQ(file.encoding, c.encoding) << c.name;
        EXPECT_EQ(file.text, c.text) << c.name;
    }
}

TEST(SettingsText, KeysAreFoundAsTheProfileReaderFindsThem) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Text> values;
    };
    // Section and key names match ignoring case and surrounding blanks, and quotes around a value
    // are dropped. Every section of the name counts, a header missing its closing bracket still
    // opens its section, and only the first equals sign splits.
    const Case cases[] = {
        {"the default file", "[data]\r\nPortA=1223\r\nAllow=10.0.0.1\r\nNumber=1", {"10.0.0.1"}},
        {"names in any case, blanks around them", " [ DATA ]\n\t allow \t= 10.0.0.1 \t", {"10.0.0.1"}},
        {"a value in quotes", "[data]\r\nAllow=\"10.0.0.1\"\r\nallow='x'", {"10.0.0.1", "x"}},
        {"twice, the first blank", "[data]\r\nAllow=\r\nAllow=10.0.0.1", {"", "10.0.0.1"}},
        {"a second section of the name", "[data]\r\nAllow=1\r\n[other]\r\nAllow=2\r\n[Data]\r\nAllow=3", {"1", "3"}},
        {"another section only", "[other]\r\nAllow=1", {}},
        {"before any section", "Allow=1\r\n[data]", {}},
        {"no equals sign", "[data]\r\nAllow", {}},
        {"a comment, a longer key", "[data]\r\n;Allow=1\r\nAllowed=2", {}},
        {"a header without its bracket", "[data\r\nAllow=1", {"1"}},
        {"only the first = ends the key", "[data]\r\nAllow==1", {"=1"}},
    };
    // Every value found is returned in file order, blank ones included, so a caller can tell one
    // key from two.
    for (const Case& c : cases) EXPECT_EQ(iniValues(c.text, "data", "Allow"), c.values) << c.name;
}

}  // namespace
