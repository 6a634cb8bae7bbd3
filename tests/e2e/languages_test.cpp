// The window on Windows of other code pages and languages.  The suite runs in
// the session's own locale (code page 936) and again under zh_TW.UTF-8 (950)
// and en_US.UTF-8 (1252): the labels read the right wide texts on each, and
// a scan is still typed.
#include <gtest/gtest.h>

#include "config/ConfigRules.h"
#include "encoding/Utf8.h"
#include "tests/e2e/ProgramDriver.h"

namespace {

constexpr int ScanPort = 1223;

// The captions of the main window, at their places at 96 DPI.
const struct {
    POINT at;
    UiString text;
} Captions[] = {
    {{17, 16}, UiString::标签1},  {{288, 16}, UiString::标签7},  {{296, 40}, UiString::单选框E},
    {{17, 56}, UiString::标签2},  {{158, 56}, UiString::标签3},  {{296, 65}, UiString::单选框T},
    {{288, 95}, UiString::标签8}, {{17, 96}, UiString::标签4},  {{176, 131}, UiString::标签9},
    {{19, 134}, UiString::标签5},
};

bool chineseWindows() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE; }

void expectLanguage(const Program& program, Language language) {
    EXPECT_EQ(windowTextOf(program.mainWindow()), uiText(UiString::MainWindowTitle, language));
    for (const auto& caption : Captions)
        EXPECT_EQ(windowTextOf(program.control(caption.at.x, caption.at.y)), uiText(caption.text, language))
            << caption.at.x << "," << caption.at.y;
}

std::string settingsWith(const char* extra) {
    return std::string("[data]\r\nPortA=1223\r\nPortB=1224\r\nButton=0\r\nNumber=1\r\n") + extra;
}

// The close question in the window's language; OK ends the program.
void closeExpecting(Program& program, Language language) {
    PostMessageW(program.mainWindow(), WM_CLOSE, 0, 0);
    const HWND box = waitForQuestion(program);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(windowTextOf(box), uiText(UiString::提示标题, language));
    answer(box, IDOK);
    EXPECT_TRUE(program.waitForExit());
}

using LanguageTest = ProgramSuite;

// Wine takes both from LC_ALL; the rest of the suite relies on that.
TEST(LanguageSession, TheCodePageAndTheInterfaceLanguageFollowTheLocale) {
    const UINT codePage = GetACP();
    const LANGID ui = GetUserDefaultUILanguage();
    std::printf("code page %u, interface language %04x\n", codePage, ui);
    if (codePage == 936) EXPECT_EQ(ui, 0x0804);
    if (codePage == 950) EXPECT_EQ(ui, 0x0404);
    if (codePage == 1252) EXPECT_EQ(PRIMARYLANGID(ui), LANG_ENGLISH);
}

TEST_F(LanguageTest, TheWindowSpeaksTheLanguageOfWindowsAndAScanIsTyped) {
    Program program;
    ASSERT_TRUE(program.started());
    const Language language = chineseWindows() ? Language::Chinese : Language::English;
    expectLanguage(program, language);
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "6901234567892"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "6901234567892\r\n"; })) << target.text();
    EXPECT_EQ(program.historyOf(1), std::vector<std::wstring>{L"6901234567892"});
    closeExpecting(program, language);
}

TEST_F(LanguageTest, TheLanguageKeyChoosesWhateverWindowsSpeaks) {
    for (const auto& [setting, language] : {std::pair{"Language=zh", Language::Chinese},
                                            std::pair{"Language=en", Language::English}}) {
        SCOPED_TRACE(setting);
        Program program(settingsWith(setting));
        ASSERT_TRUE(program.started());
        expectLanguage(program, language);
        closeExpecting(program, language);
    }
}

// A program that reads another's window with the ANSI functions gets the
// bytes of its own code page, as it always did on a Chinese Windows.
TEST_F(LanguageTest, TheAnsiTextsAreThoseOfTheCodePage) {
    if (GetACP() != 936) GTEST_SKIP() << "code page " << GetACP();
    Program program;
    ASSERT_TRUE(program.started());
    char title[64] = {};
    GetWindowTextA(program.mainWindow(), title, sizeof title);
    EXPECT_STREQ(title, "Wenlo扫描枪-第三方PC端");  // compiled in GBK
}

// On 1252 "é" is one byte, 0xE9, that 936 would take for a lead byte: the
// backslash after it is the folder's own, and the settings file is found
// beside the program, not in the folder above.
TEST_F(LanguageTest, AProgramInAFolderNamedCafeFindsItsSettingsBesideItself) {
    if (GetACP() != 1252) GTEST_SKIP() << "code page " << GetACP();
    const TempFolder outer;
    const std::string cafe = outer.file("Caf\xE9");
    ASSERT_TRUE(CreateDirectoryA(cafe.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(builtProgramPath().c_str(), (cafe + "\\" PROGRAM_EXE).c_str(), FALSE));
    writeFile(cafe + "\\WLconfig.ini", "[data]\r\nButton=0\r\nNumber=3\r\nLanguage=zh");
    const auto program = Program::startIn(cafe);
    ASSERT_TRUE(program->started());
    expectLanguage(*program, Language::Chinese);  // read from beside it
    EXPECT_EQ(windowTextOf(program->control(344, 96)), L"3");
    EXPECT_FALSE(fileExists(outer.file("WLconfig.ini")));
    closeExpecting(*program, Language::Chinese);
}

// The log's words are Chinese: a new log is GBK on a Chinese Windows, and
// UTF-8 with its mark anywhere else, which a spreadsheet reads as UTF-8.
// Header, result word and code read right on every code page.
TEST_F(LanguageTest, ANewLogReadsRightWithoutEncoding) {
    Program program(std::string(DefaultConfigContent) + "\r\nLog=scans.csv");
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(program.scanUntilListed("CODE-1"));
    const std::string path = program.folder().file("scans.csv");
    ASSERT_TRUE(waitUntil([&] { return readFile(path).ends_with("CODE-1\r\n"); })) << readFile(path);
    std::string content = readFile(path);
    std::wstring text;
    if (GetACP() == 936) {
        text = toWide(content);
    } else {
        ASSERT_TRUE(content.starts_with("\xEF\xBB\xBF")) << "code page " << GetACP();
        const std::u16string wide = utf16FromUtf8(content.substr(3));
        text.assign(wide.begin(), wide.end());
    }
    EXPECT_TRUE(text.starts_with(L"\x65F6\x95F4,\x5BA2\x6237\x7AEF,\x7ED3\x679C,\x6761\x7801\r\n")) << content;  // 时间,客户端,结果,条码
    const bool typed = text.ends_with(L",\x5DF2\x8F93\x5165,CODE-1\r\n");      // 已输入
    const bool notTyped = text.ends_with(L",\x672A\x8F93\x5165,CODE-1\r\n");   // 未输入
    EXPECT_TRUE(typed || notTyped) << content;
}

}  // namespace
