// The settings file, with real files in temporary folders.
#include <gtest/gtest.h>

#include "config/ConfigFile.h"
#include "config/ConfigRules.h"
#include "encoding/CodePages.h"
#include "tests/support/WineTestSupport.h"

namespace {

// Each test gets a fresh temporary folder and a ConfigFile rooted in it; folder is declared first,
// so it exists before config is built from its path.
class SettingsFile : public testing::Test {
protected:
    TempFolder folder;
    ConfigFile config{folder.path()};
    std::string path() const { return folder.file("WLconfig.ini"); }
};

TEST_F(SettingsFile, AFreshFolderGetsExactlyTheDefaultsWhichReadBack) {
    config.ensureConfigFile();
    EXPECT_EQ(readFile(path()), DefaultConfigContent);
    EXPECT_EQ(config.readConfigValue("data", "PortA"), "1223");
    EXPECT_EQ(config.readConfigValue("data", "PortB"), "1224");
    EXPECT_EQ(config.readConfigValue("data", "Button"), "0");
    EXPECT_EQ(config.readConfigValue("data", "Number"), "1");  // the last line has no line end
    EXPECT_EQ(config.readConfigValue("data", "Missing"), "");
    EXPECT_EQ(config.readConfigValue("other", "PortA"), "");
}

// Empty content, ordinary settings and bytes with an embedded NUL (the explicit length 10 keeps
// it) must all stay byte for byte, so ensureConfigFile only creates a file that is absent.
TEST_F(SettingsFile, AnExistingFileIsNeverRewritten) {
    for (const std::string& content : {std::string(), std::string("[data]\r\nButton=1\r\n"),
                                      std::string("\x00\xFF garbage", 10)}) {
        writeFile(path(), content);
        config.ensureConfigFile();
        EXPECT_EQ(readFile(path()), content);
    }
    // The loop leaves the garbage content in place, so Button is not found and reads empty.
    EXPECT_EQ(config.readConfigValue("data", "Button"), "");
}

// A directory under the file's name is left as it is, not replaced by defaults, and every key then
// reads empty.
TEST_F(SettingsFile, ADirectoryOfThatNameCountsAsTheFileAndReadsEmpty) {
    ASSERT_TRUE(CreateDirectoryA(path().c_str(), nullptr));
    config.ensureConfigFile();
    EXPECT_TRUE(GetFileAttributesA(path().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    for (const char* key : {"PortA", "PortB", "Button", "Number"}) EXPECT_EQ(config.readConfigValue("data", key), "");
}

// Values come back unparsed: "00" is not normalised, non-ASCII bytes pass through, and a
// 12000-character value comes back as 10239 characters.
TEST_F(SettingsFile, ValuesAreTakenAsTheReaderReturnsThem) {
    writeFile(path(), "[data]\r\nPortA=5000\r\nNumber=\xA3\xB2\r\nButton=00\r\nLong=" + std::string(12000, 'v'));
    EXPECT_EQ(config.readConfigValue("data", "PortA"), "5000");
    EXPECT_EQ(config.readConfigValue("data", "Number"), "\xA3\xB2");
    EXPECT_EQ(config.readConfigValue("data", "Button"), "00");
    EXPECT_EQ(config.readConfigValue("data", "Long"), std::string(10239, 'v'));
    EXPECT_EQ(config.readConfigValue("  data", "\tPortA"), "5000");  // leading blanks skipped
    EXPECT_EQ(config.readConfigValue(" ", "PortA"), "");
    EXPECT_EQ(config.readConfigValue("data", ""), "");
}

// runDirectoryOf is given the ANSI code page's lead bytes so it cuts at the last real separator,
// not at the trail byte 0x5C inside the folder's name.
TEST(SettingsFolder, AFolderWhoseNameEndsInABackslashTrailByteStillGetsTheFile) {
    // "\x95\x5C" is one GBK character; its second byte is a backslash.
    TempFolder folder("-\x95\x5C");
    ASSERT_TRUE(fileExists(folder.path()));
    const std::string exePath = folder.file("WenloScanner.exe");
    ConfigFile config(runDirectoryOf(exePath, leadBytesOf(AnsiCodePage)));
    EXPECT_EQ(config.runDirectory(), folder.path());
    config.ensureConfigFile();
    EXPECT_EQ(readFile(folder.file("WLconfig.ini")), DefaultConfigContent);
    EXPECT_EQ(config.readConfigValue("data", "Number"), "1");
}

// The comparison relies on the test binary being named config_tests.exe.
TEST(SettingsFolder, TheExecutablesDirectoryHoldsThisTest) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string directory = executableDirectory();
    EXPECT_EQ(directory + "\\config_tests.exe", path);
}

}  // namespace
