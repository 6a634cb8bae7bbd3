/*
 * Holds every text the interface shows as one constant table, a row per UiString with a Chinese
 * and an English column, and answers lookups from it. Two compile-time checks tie the table to the
 * enum: one row per value, and each row at the index its id names, so a lookup can index the table
 * directly by the enum's value. languageFor picks the column from the setting or the user's
 * interface language. uiText and uiTextWith then read a row in that language, and uiTextWith also
 * fills the row's placeholder.
 */
#include "UiTexts.h"

#include <array>
#include <string>

#include "../base/TextRules.h"

namespace {

using enum UiString;

// Every text in each language.  The Chinese ones are the program's own from
// its first version, character for character.  An English one must fit its
// control at 100 % and at 150 %, as the screenshots in docs/ show.
constexpr UiTextRow Table[] = {
    {MainWindowTitle, L"Wenlo扫描枪-第三方PC端", L"Wenlo Scanner - PC side"},
    {标签1, L"本机IP:", L"PC IP:"},
    {标签7, L"扫描后模拟按键", L"Key after a scan"},
    {单选框E, L"Enter键", L"Enter"},
    {标签2, L"端口A:", L"Port A:"},
    {标签3, L"端口:B", L"Port B:"},
    {单选框T, L" Tab键", L" Tab"},
    {标签8, L"按键次数:", L"Presses:"},
    {标签4, L"客户端:", L"Client:"},
    {标签9, L"帮助关于", L"Help"},
    {标签5, L"双击复制到剪辑板", L"Double-click copies"},
    {标签IP无网络, L"无网络", L"No network"},
    {标签6复制成功, L"复制成功！", L"Copied!"},
    {标签6粘贴失败, L"粘贴失败！", L"Not typed!"},
    {标签6日志失败, L"日志失败！", L"Log failed!"},
    {标签6等待窗口, L"等待原窗口", L"Waiting..."},
    {标签6Output设置有误, L"Output设置有误", L"Output setting is wrong"},
    {标签客户端Allow设置有误, L"Allow设置有误", L"Allow setting is wrong"},
    {标签客户端仅限Allow列表, L"仅限Allow列表", L"Allow list only"},
    {标签客户端已拒绝, L"已拒绝 {}", L"Refused {}"},
    {标签客户端无法监听, L"端口{}无法监听", L"Can't listen: {}"},
    {标签客户端端口连接, L"、", L","},
    {标签客户端已连接, L"已连接 {}", L"Connected {}"},
    {标签客户端未连接, L"未连接 {}", L"Not connected {}"},
    {提示提升目标,
     L"条码没有输入：前面的窗口以管理员身份运行，Windows 不允许普通程序向它输入。"
     L"请右键单击本程序，选择“以管理员身份运行”，再扫描。",
     L"The code was not typed: the window in front runs as administrator, and Windows lets no "
     L"ordinary program type into it. Right-click this program, choose \"Run as administrator\", "
     L"and scan again."},
    {提示日志丢失, L"日志文件和旁边的 .pending 文件都无法写入，已丢失 {} 行记录。",
     L"Neither the log file nor the .pending file beside it can be written: {} lines of the log are lost."},
    {提示日志未记录, L"日志未能记录 {} 行：短时间内收到的条码过多，或日志文件没有响应。",
     L"{} lines are not in the log: too many codes came at once, or the log's file did not answer."},
    {关闭提问, L"你确定要退出？", L"Do you want to exit?"},
    {提示标题, L"提示", L"Notice"},
    {日志丢失框, L"日志文件和旁边的 .pending 文件都无法写入：{} 行记录没有保存，已丢失。",
     L"Neither the log file nor the .pending file beside it can be written: {} lines of the log were "
     L"not saved and are lost."},
    {管理员运行框, L"本程序已经以管理员身份运行，不能再启动一个。请在通知区域找到它，或者先退出它。",
     L"This program already runs as administrator, so a second copy cannot start. Find it in the "
     L"notification area, or exit it first."},
    {应答已输入, L"已输入 {}", L"Typed {}"},
    {应答已忽略, L"已忽略 {}（0.3秒内重复）", L"Ignored {} (the same code again within 0.3 s)"},
    {应答已收到, L"已收到", L"Received"},
    {应答未输入, L"粘贴失败：{}", L"Not typed: {}"},
    {应答无条码, L"请求中没有条码", L"There is no code in the request"},
    {应答不在列表, L"不在Allow列表中", L"Not in the Allow list"},
    {应答太大, L"请求太大", L"The request is too large"},
    {应答超时, L"请求超时", L"The request timed out"},
    {原因无窗口, L"没有可以输入的窗口", L"no window to type into is in front"},
    {原因权限, L"前面的窗口以管理员身份运行", L"the window in front runs as administrator"},
    {原因剪贴板, L"剪贴板被其他程序占用", L"another program holds the clipboard"},
    {原因未读取, L"窗口没有读取粘贴", L"the window did not read the paste"},
    {原因按键被拒绝, L"按键被拒绝", L"the keys were refused"},
    {原因窗口已切换, L"已切换到其他窗口", L"another window came to the front"},
    {原因太长, L"条码太长", L"the code is too long"},
    {原因其他, L"无法处理", L"it could not be handled"},
    {原因Output设置有误, L"Output设置有误", L"the Output setting is wrong"},
    {提示网址, L"在手机应用中填写：http://{}/?content=", L"Enter in the phone app: http://{}/?content="},
    {菜单显示窗口, L"显示窗口", L"Show window"},
    {菜单开机启动, L"开机启动", L"Start with Windows"},
    {菜单退出, L"退出", L"Exit"},
    // Thirteen lines, the first one empty, as the panel always had them.
    {编辑框1,
     L"\r\n"
     L"  设置设明\r\n"
     L"\r\n"
     L"  打开运行目录的WLconfig.ini\r\n"
     L"\r\n"
     L"  PortA=1223       端口A\r\n"
     L"\r\n"
     L"  PortB=1224       端口B\r\n"
     L"\r\n"
     L"  Button=0         模拟按键，0为Enter键\r\n"
     L"                             1为Tab键\r\n"
     L"\r\n"
     L"  Number=1         按键次数",
     // Its own layout: what each key of the file does, then where the rest is.
     L"\r\n"
     L"  Settings: WLconfig.ini, beside the program.\r\n"
     L"  Edit it, then start the program again.\r\n"
     L"\r\n"
     L"  PortA=1223   shown only: scans come to 1223\r\n"
     L"  PortB=1224   shown only\r\n"
     L"  Button=0    the key after each scan:\r\n"
     L"                         0 Enter, 1 Tab\r\n"
     L"  Number=1    how many times it is pressed\r\n"
     L"\r\n"
     L"  More keys: Allow, Log, Mode, Frame,\r\n"
     L"  Encoding, Language=en or zh.\r\n"
     L"  The README tells what each one does."},
};

// Count is the enum's last value, so it equals the number of real texts; a row added to the enum
// but left out of the table stops the build here.
static_assert(std::size(Table) == static_cast<std::size_t>(Count), "a row for every text");

// Walks the table at compile time and fails on the first row whose id differs from its position,
// so two swapped rows also stop the build.
constexpr bool inOrder() {
    for (std::size_t i = 0; i < std::size(Table); ++i)
        if (Table[i].id != static_cast<UiString>(i)) return false;
    return true;
}
static_assert(inOrder(), "the rows in the order of UiString");

// LANG_CHINESE: zh-CN, zh-TW, zh-HK, zh-SG, zh-MO alike.
constexpr uint16_t PrimaryChinese = 0x04;

}  // namespace

// The setting wins when it names a language; anything else, an empty setting included, falls back
// to the user's interface language.
Language languageFor(uint16_t uiLanguage, std::string_view setting) {
    setting = trimSpaces(setting);
    if (matchesWord(setting, "zh")) return Language::Chinese;
    if (matchesWord(setting, "en")) return Language::English;
    // The low ten bits of a LANGID are its primary language: 0x0804 masks to 0x004 and gives
    // Chinese, while 0x0409 masks to 0x009 and gives English.
    return (uiLanguage & 0x3FF) == PrimaryChinese ? Language::Chinese : Language::English;
}

// The span covers the whole static table, so callers may keep it for the program's life.
std::span<const UiTextRow> uiTextTable() { return Table; }

// Indexes by the enum's value, which the order check makes the row's position; id must be a real
// text, not Count.
UiTextView uiText(UiString id, Language language) {
    const UiTextRow& row = Table[static_cast<std::size_t>(id)];
    return language == Language::Chinese ? row.chinese : row.english;
}

UiText uiTextWith(UiString id, Language language, UiTextView filler) {
    UiText text(uiText(id, language));
    if (const std::size_t at = text.find(L"{}"); at != UiText::npos) text.replace(at, 2, filler);
    return text;
}

// Plain digits with no separators, so 12345 becomes "12345" whatever the language.
UiText uiNumber(uint64_t value) { return std::to_wstring(value); }
