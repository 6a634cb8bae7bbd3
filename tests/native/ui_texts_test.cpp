#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>

#include "ui/UiRules.h"
#include "ui/UiTexts.h"

namespace {

TEST(Language, TheSettingFirstThenTheUsersInterfaceLanguage) {
    using enum Language;
    const struct {
        uint16_t uiLanguage;
        const char* setting;
        Language language;
    } cases[] = {
        {0x0804, "", Chinese},   // zh-CN
        {0x0404, "", Chinese},   // zh-TW: its texts are the simplified ones for now
        {0x0C04, "", Chinese},   // zh-HK
        {0x1004, "", Chinese},   // zh-SG
        {0x7C04, "", Chinese},   // zh-Hant
        {0x0409, "", English},   // en-US
        {0x0407, "", English},   // de-DE
        {0x0411, "", English},   // ja-JP: a CJK language, but not Chinese
        {0x0409, "zh", Chinese}, {0x0409, " ZH\t", Chinese}, {0x0804, "en", English}, {0x0404, "En", English},
        // What the program does not know leaves the choice to Windows.
        {0x0409, "fr", English}, {0x0804, "english", Chinese}, {0x0409, "zh-CN", English},
        {0x0804, "\xD6\xD0", Chinese},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageFor(c.uiLanguage, c.setting), c.language) << std::hex << c.uiLanguage << " " << c.setting;
}

// Every text has its English, which any font draws: printable ASCII, and
// line ends only where the Chinese has them (the help panel, the tips).
TEST(UiTexts, EveryChineseTextHasItsEnglishOne) {
    const auto fillers = [](UiTextView text) {
        std::size_t count = 0;
        for (std::size_t at = text.find(L"{}"); at != UiTextView::npos; at = text.find(L"{}", at + 2)) ++count;
        return count;
    };
    std::size_t row = 0;
    for (const UiTextRow& text : uiTextTable()) {
        SCOPED_TRACE(row);
        EXPECT_EQ(static_cast<std::size_t>(text.id), row++);
        EXPECT_FALSE(text.chinese.empty());
        EXPECT_FALSE(text.english.empty());
        EXPECT_EQ(fillers(text.english), fillers(text.chinese));
        EXPECT_EQ(text.english.find(L'\n') != UiTextView::npos, text.chinese.find(L'\n') != UiTextView::npos);
        for (const wchar_t c : text.english) EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c == L'\r' || c == L'\n') << int(c);
    }
    EXPECT_EQ(row, static_cast<std::size_t>(UiString::Count));
}

TEST(UiTexts, FillersAndNumbers) {
    EXPECT_EQ(uiTextWith(UiString::标签客户端已拒绝, Language::English, L"10.0.0.9"), L"Refused 10.0.0.9");
    EXPECT_EQ(uiTextWith(UiString::标签客户端已拒绝, Language::Chinese, L"10.0.0.9"), L"已拒绝 10.0.0.9");
    EXPECT_EQ(uiTextWith(UiString::关闭提问, Language::English, L"x"), L"Do you want to exit?");  // none to fill
    EXPECT_EQ(uiNumber(0), L"0");
    EXPECT_EQ(uiNumber(18446744073709551615u), L"18446744073709551615");
}

TEST(PortsDown, NameTheDownPortsInOneText) {
    for (const Language language : {Language::Chinese, Language::English}) EXPECT_EQ(portsDownText({}, language), L"");
    EXPECT_EQ(portsDownText({1223}, Language::Chinese), L"端口1223无法监听");
    EXPECT_EQ(portsDownText({1224}, Language::Chinese), L"端口1224无法监听");
    EXPECT_EQ(portsDownText({1223, 1224}, Language::Chinese), L"端口1223、1224无法监听");
    EXPECT_EQ(portsDownText({1223}, Language::English), L"Can't listen: 1223");
    EXPECT_EQ(portsDownText({1223, 1224}, Language::English), L"Can't listen: 1223,1224");
}

TEST(HelpText, TheChineseOneIsThirteenLinesAsAlways) {
    const UiTextView help = uiText(UiString::编辑框1, Language::Chinese);
    EXPECT_EQ(help.substr(0, 2), L"\r\n");
    EXPECT_NE(help.substr(help.size() - 2), L"\r\n");
    std::size_t lines = 1;
    for (std::size_t at = help.find(L"\r\n"); at != UiTextView::npos; at = help.find(L"\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 13u);
}

#ifdef _WIN32
// On a system of code page 936 the window reads as it always did: each
// Chinese text in GBK is the bytes the program had for it before its
// interface became a Unicode one.
TEST(UiTexts, TheChineseTextsAreTheFirstVersionsCharacterForCharacter) {
    using enum UiString;
    const struct {
        UiString id;
        const char* gbk;  // compiled in GBK
    } cases[] = {
        {MainWindowTitle, "Wenlo扫描枪-第三方PC端"},
        {标签1, "本机IP:"},
        {标签7, "扫描后模拟按键"},
        {单选框E, "Enter键"},
        {标签2, "端口A:"},
        {标签3, "端口:B"},
        {单选框T, " Tab键"},
        {标签8, "按键次数:"},
        {标签4, "客户端:"},
        {标签9, "帮助关于"},
        {标签5, "双击复制到剪辑板"},
        {标签IP无网络, "无网络"},
        {标签6复制成功, "\xB8\xB4\xD6\xC6\xB3\xC9\xB9\xA6\xA3\xA1"},
        {标签6粘贴失败, "粘贴失败！"},
        {标签6日志失败, "日志失败！"},
        {标签客户端Allow设置有误, "Allow设置有误"},
        {标签客户端仅限Allow列表, "仅限Allow列表"},
        {关闭提问, "你确定要退出？"},
        {提示标题, "\xCC\xE1\xCA\xBE"},
        {菜单显示窗口, "显示窗口"},
        {菜单开机启动, "开机启动"},
        {菜单退出, "退出"},
        {提示提升目标, "条码没有输入：前面的窗口以管理员身份运行，Windows 不允许普通程序向它输入。"
                       "请右键单击本程序，选择“以管理员身份运行”，再扫描。"},
        {管理员运行框, "本程序已经以管理员身份运行，不能再启动一个。请在通知区域找到它，或者先退出它。"},
    };
    const auto gbkOf = [](UiTextView text) {
        std::string bytes(text.size() * 2, '\0');
        bytes.resize(static_cast<std::size_t>(WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()),
                                                                  bytes.data(), static_cast<int>(bytes.size()),
                                                                  nullptr, nullptr)));
        return bytes;
    };
    for (const auto& c : cases) EXPECT_EQ(gbkOf(uiText(c.id, Language::Chinese)), c.gbk) << c.gbk;
    const std::string help = gbkOf(uiText(编辑框1, Language::Chinese));
    EXPECT_EQ(help.size(), 213u);
    EXPECT_NE(help.find("\xA3\xAC"), std::string::npos);  // the full-width comma
}
#endif

}  // namespace
