#pragma once
// The user interface's fixed texts and rules, free of the platform.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view MainWindowTitle = "Wenlo扫描枪-第三方PC端";
inline constexpr std::string_view CloseQuestion = "你确定要退出？";
inline constexpr std::string_view CloseQuestionTitle = "提示";
inline constexpr std::string_view CopySucceeded = "复制成功！";
// 标签6 while the last scan could not be typed.
inline constexpr std::string_view PasteFailed = "粘贴失败！";
// 标签6 while lines of the scan log wait for the file.
inline constexpr std::string_view LogFailed = "日志失败！";
// What 标签6 has to tell, each for as long as it stands.
struct StatusFacts {
    bool pasteFailed = false;  // a scan was not typed, and none has been typed since
    bool logFailing = false;   // lines of the scan log wait for the file
    bool copied = false;       // the last copy from the history worked
};
// A paste failure first, then the log's, then the copy; else nothing.
std::string_view statusText(const StatusFacts& facts);

// Over 标签6 once lines of the scan log had to be dropped, and in a message
// box at exit when lines could be written nowhere.
std::string logLinesDroppedText(uint64_t lines);
std::string logLinesLostText(uint64_t lines);
// Over 标签6 once a flood of arrivals left lines of the log behind.
std::string logLinesNotKeptText(uint64_t lines);

// Told by a second start when the copy that runs, runs as administrator.
inline constexpr std::string_view RunningElevatedNotice =
    "本程序已经以管理员身份运行，不能再启动一个。请在通知区域找到它，或者先退出它。";

// Told once a run, over 标签6, when a scan met a window of higher integrity.
inline constexpr std::string_view ElevatedTargetNotice =
    "条码没有输入：前面的窗口以管理员身份运行，Windows 不允许普通程序向它输入。"
    "请右键单击本程序，选择“以管理员身份运行”，再扫描。";

// 标签客户端 while some listener is not listening: the ports that are down,
// in the order given; empty when every port listens.
std::string portsDownText(const std::vector<int32_t>& downPorts);

// 标签客户端: a connection turned away by "Allow" (followed by its address),
// and an "Allow" value that lets nobody in, for the whole run.
inline constexpr std::string_view RefusedClientPrefix = "已拒绝 ";
inline constexpr std::string_view AllowSettingInvalid = "Allow设置有误";
// 标签客户端 before any phone has connected, while "Allow" is in force.
inline constexpr std::string_view AllowListOnly = "仅限Allow列表";

// The help panel's text: 13 lines joined by CR LF, starting with a line break.
inline constexpr std::string_view HelpText =
    "\r\n"
    "  设置设明\r\n"
    "\r\n"
    "  打开运行目录的WLconfig.ini\r\n"
    "\r\n"
    "  PortA=1223       端口A\r\n"
    "\r\n"
    "  PortB=1224       端口B\r\n"
    "\r\n"
    "  Button=0         模拟按键，0为Enter键\r\n"
    "                             1为Tab键\r\n"
    "\r\n"
    "  Number=1         按键次数";

// The menu of the notification-area entry.
inline constexpr std::string_view TrayMenuShow = "显示窗口";
inline constexpr std::string_view TrayMenuAutoStart = "开机启动";
inline constexpr std::string_view TrayMenuExit = "退出";

// What the user did on the notification-area entry.
enum class TrayAction { LeftUp = 1, LeftDoubleClick = 2, RightUp = 3 };

// The mouse message that the shell put in the callback's lParam; none for
// messages that raise no event.
std::optional<TrayAction> trayActionOf(uint32_t mouseMessage);

// The one image of an ICO file, as its directory entry and header describe it.
struct IconImageView {
    const unsigned char* bytes;
    std::size_t size;
    int32_t width;   // of the BITMAPINFOHEADER
    int32_t height;  // half the header's height: colour image and mask share it
    uint16_t bitsPerPixel;
};

// The first image of an ICO file, or none when the file is malformed.
std::optional<IconImageView> firstIconImage(const unsigned char* file, std::size_t size);

// The close question's answer: MessageBoxA's result maps to OK (0) unless it
// is one of Cancel, Abort, Retry, Ignore, Yes or No; a failed box (0) counts
// as OK.  True when the window may close.
bool closeAllowed(int messageBoxResult);
