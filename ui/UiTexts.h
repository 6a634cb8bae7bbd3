#pragma once
// Every text the program shows, in each language it speaks, and the choice
// of that language.  Free of the platform.
//
// The texts are one table (UiTexts.cpp), a row per text, keyed by the name of
// the control that shows it where there is one: a language is a column.
#include <cstdint>
#include <span>
#include <string_view>

#include "../base/Text.h"

enum class Language { Chinese, English };

// The language of the interface: the settings file's "Language" ("zh" or
// "en", any case, spaces around it allowed) when it names one; else Chinese
// when the user's interface language (as GetUserDefaultUILanguage gives it)
// is a Chinese one, simplified or traditional, and English otherwise.
Language languageFor(uint16_t uiLanguage, std::string_view setting);

enum class UiString {
    MainWindowTitle,  // the title bar, the tray entry's tip
    // The captions of MainWindow's controls.
    标签1,
    标签7,
    单选框E,
    标签2,
    标签3,
    单选框T,
    标签8,
    标签4,
    标签9,
    标签5,
    // 标签IP when the host has no address.
    标签IP无网络,
    // 标签6: a copy, a scan not typed, the log behind, a batch that waits
    // for its window, a template that sends nothing.
    标签6复制成功,
    标签6粘贴失败,
    标签6日志失败,
    标签6等待窗口,
    标签6Output设置有误,  // scans fail: the "Output" template cannot be read
    // 标签客户端: the Allow setting, a client turned away ({} its address),
    // ports that do not listen ({} the ports, joined by the next text).
    标签客户端Allow设置有误,
    标签客户端仅限Allow列表,
    标签客户端已拒绝,
    标签客户端无法监听,
    标签客户端端口连接,
    // A reader the program connects to ("Connect"), {} as the setting names it.
    标签客户端已连接,
    标签客户端未连接,
    // The tooltips over 标签6 ({} a number of lines).
    提示提升目标,
    提示日志丢失,
    提示日志未记录,
    // Message boxes: the close question and its title, which the others share.
    关闭提问,
    提示标题,
    日志丢失框,   // {}: lines that could be written nowhere
    管理员运行框,  // a second start while this one runs as administrator
    // The answers to a scan sent over HTTP ({} the code, or the reason), and
    // the reasons a scan was not typed.
    应答已输入,
    应答已忽略,
    应答已收到,
    应答未输入,
    应答无条码,
    应答不在列表,
    应答太大,
    应答超时,
    原因无窗口,
    原因权限,
    原因剪贴板,
    原因未读取,
    原因按键被拒绝,
    原因窗口已切换,
    原因太长,
    原因其他,
    原因Output设置有误,
    // 标签IP's tooltip, with HttpPort ({} the address, then the port).
    提示网址,
    // The tray entry's menu.
    菜单显示窗口,
    菜单开机启动,
    菜单退出,
    // HelpWindow's 编辑框1.
    编辑框1,
    Count
};

struct UiTextRow {
    UiString id;
    UiTextView chinese;
    UiTextView english;
};

// The table, in the order of UiString.
std::span<const UiTextRow> uiTextTable();

// The text in the language.
UiTextView uiText(UiString id, Language language);

// The text with its "{}" replaced by filler.
UiText uiTextWith(UiString id, Language language, UiTextView filler);

// A decimal number as UiText.
UiText uiNumber(uint64_t value);
