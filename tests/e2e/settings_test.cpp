// The settings beyond the default file, on the real program: who may send
// scans ("Allow"), the scan log ("Log") and typing instead of pasting
// ("Mode").  Each test starts its own program with its own settings file.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>

#include "config/ConfigRules.h"
#include "encoding/Utf8.h"
#include "log/LogRules.h"
#include "tests/e2e/ProgramDriver.h"
#include "ui/UiRules.h"

namespace {

// Scans arrive on this port; SetUp waits for it and DrainPort to be free, and the Allow test
// checks that both refuse a stranger.
constexpr int ScanPort = 1223;
constexpr int DrainPort = 1224;
// Points handed to program->control to find the 客户端 label and the status label of the main window.
constexpr POINT ClientLabel = {80, 96}, StatusLabel = {320, 134};


std::wstring clientAddressOf(const TestClient& client, const char* from) {
    return toWide(from) + L":" + std::to_wstring(client.localPort());
}

// Unlike ProgramSuite, this fixture starts sockets itself and waits up to 20 s for both ports to
// be free, so a program left from the test before no longer holds them when this one starts.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        startSockets();
        ASSERT_TRUE(waitUntil([] { return portIsFree(ScanPort) && portIsFree(DrainPort); }, 20000));
    }
    // The extra keys are added to the default settings by settingsWith, so each test names only
    // the keys it is about.
    void start(std::string_view extra) {
        program = std::make_unique<Program>(settingsWith(extra));
        ASSERT_TRUE(program->started());
    }
    // The label is looked up again on each call, and its text read as it is at that moment.
    std::wstring clientLabel() const { return windowTextOf(program->control(ClientLabel.x, ClientLabel.y)); }
    std::wstring statusLabel() const { return windowTextOf(program->control(StatusLabel.x, StatusLabel.y)); }

    std::unique_ptr<Program> program;
};

// --- Allow ------------------------------------------------------------------

TEST_F(SettingsTest, AllowLetsInOnlyTheListedPhones) {
    // The list alone changes the label before any phone connects.
    start("Allow=127.0.0.2");
    EXPECT_EQ(clientLabel(), chinese(UiString::标签客户端仅限Allow列表)) << "the list is in force, and no phone has come yet";
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "FROM-ALLOWED", "127.0.0.2"));
    ASSERT_TRUE(waitUntil([&] { return target.text() == "FROM-ALLOWED\r\n"; })) << target.text();

    // Both ports are tried: a stranger is let connect, then closed by the program, and the label
    // names it with its own port.
    for (const int port : {ScanPort, DrainPort}) {
        TestClient stranger(port, "127.0.0.3");
        ASSERT_TRUE(stranger.connected());
        stranger.sendAll("INTRUDER");
        EXPECT_TRUE(stranger.waitForPeerClose()) << port;
        // The refusal text is followed by the stranger's address as clientAddressOf builds it.
        EXPECT_TRUE(waitUntil([&] { return clientLabel() == L"\x5DF2\x62D2\x7EDD " + clientAddressOf(stranger, "127.0.0.3"); }))
            << port;
    }
    // Only the allowed code was listed; the strangers' sends never reach the history.
    EXPECT_EQ(program->historyOf(1), std::vector<std::wstring>{L"FROM-ALLOWED"});
    EXPECT_EQ(target.text(), "FROM-ALLOWED\r\n");
}

TEST_F(SettingsTest, AllowTakesRangesInPrefixForm) {
    start("Allow=10.0.0.1, 127.0.0.0/30");
    EXPECT_TRUE(program->scanUntilListed("IN-RANGE", "127.0.0.3"));
    TestClient outside(ScanPort, "127.0.0.4");
    EXPECT_TRUE(outside.waitForPeerClose());
    EXPECT_TRUE(waitUntil([&] { return clientLabel() == uiTextWith(UiString::标签客户端已拒绝, Language::Chinese, clientAddressOf(outside, "127.0.0.4")); }));
}

TEST_F(SettingsTest, AnAllowListWithAnyTypoLetsNobodyInAndSaysSo) {
    start("Allow=127.0.0.1, 10.0.0.0/33");
    EXPECT_EQ(clientLabel(), chinese(UiString::标签客户端Allow设置有误));
    TestClient phone(ScanPort, "127.0.0.1");
    ASSERT_TRUE(phone.connected());
    phone.sendAll("LISTED-BUT-REFUSED");
    EXPECT_TRUE(phone.waitForPeerClose());
    // A round trip through the main window's thread before the label is read again.
    SendMessageW(program->mainWindow(), WM_NULL, 0, 0);
    EXPECT_EQ(clientLabel(), chinese(UiString::标签客户端Allow设置有误)) << "a refused client does not replace it";
    EXPECT_TRUE(program->history().empty());
}

// An allow-list the program cannot be sure of lets nobody in, rather than
// everyone.
TEST_F(SettingsTest, AnAllowListThatCannotBeReadSurelyLetsNobodyInAndSaysSo) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        // "echo Allow=... >> WLconfig.ini" on the default file, which ends
        // without a line break: the key is joined to Number's value.
        {"joined to the line before", std::string(DefaultConfigContent) + "Allow=127.0.0.1\r\n"},
        // The system's reader gives the first key only: the blank one.
        {"two keys, the first blank", settingsWith("Allow=\r\nAllow=127.0.0.2")},
        // Notepad's UTF-8: the full-width sign is EF BC 9D, not GBK's A3 BD.
        {"a full-width sign in UTF-8", "\xEF\xBB\xBF" + settingsWith("Allow\xEF\xBC\x9D" "127.0.0.2")},
        {"the same without the mark", settingsWith("Allow\xEF\xBC\x9D" "127.0.0.2")},
    };
    // Each case gets its own program; it is ended and both ports freed before the next one starts.
    for (const auto& c : cases) {
        program = std::make_unique<Program>(c.content);
        ASSERT_TRUE(program->started()) << c.name;
        EXPECT_EQ(clientLabel(), chinese(UiString::标签客户端Allow设置有误)) << c.name;
        TestClient phone(ScanPort, "127.0.0.1");
        ASSERT_TRUE(phone.connected()) << c.name;
        phone.sendAll("NOT-SURE");
        EXPECT_TRUE(phone.waitForPeerClose()) << c.name;
        SendMessageW(program->mainWindow(), WM_NULL, 0, 0);
        EXPECT_TRUE(program->history().empty()) << c.name;
        EXPECT_EQ(clientLabel(), chinese(UiString::标签客户端Allow设置有误)) << c.name;
        program.reset();
        ASSERT_TRUE(waitUntil([] { return portIsFree(ScanPort) && portIsFree(DrainPort); }, 20000));
    }
}

// --- Log --------------------------------------------------------------------

std::vector<std::string> linesOf(const std::string& content) {
    // Only text ended by CR LF counts: "a\r\nb" gives {"a"}, so a line still being written is not
    // counted.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(content.substr(start, end - start));
    return lines;
}

// The part of a log line after its time stamp.
std::string afterStamp(const std::string& line) { return line.size() > 24 ? line.substr(24) : line; }

TEST_F(SettingsTest, TheLogHasALineForEveryArrivalInOrderWithLocalTime) {
    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    // Equal minutes of the day mean local time is UTC, and then a log stamped in UTC would look
    // right.
    ASSERT_NE(utc.wHour * 60 + utc.wMinute, local.wHour * 60 + local.wMinute)
        << "run under a time zone other than UTC (TZ=XST-8), or a log stamped in UTC passes unnoticed";
    start("Log=scans.csv");
    const std::string path = program->folder().file("scans.csv");
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());

    TestClient first(ScanPort, "127.0.0.2");
    const std::string firstAddress = "127.0.0.2:" + std::to_string(first.localPort());
    ASSERT_TRUE(first.sendAll("6901234567892"));
    ASSERT_TRUE(waitUntil([&] { return target.text() == "6901234567892\r\n"; }));
    ASSERT_TRUE(first.sendAll("DOUBLE[ScannerGunSplitter]x"));  // inside the window: dropped
    // Closing ends the first phone's send before the long code from another address comes.
    first.close();
    // Too long: not typed.  A long send is gathered until its phone is done,
    // so the next scan waits until this one is listed.
    ASSERT_TRUE(sendScan(ScanPort, std::string(9000, 'L'), "127.0.0.3"));
    // Two listed: the typed code and the long one; the dropped DOUBLE is not waited for here.
    ASSERT_TRUE(waitUntil([&] { return program->history().size() == 2; }));
    ASSERT_TRUE(sendScan(ScanPort, "\xCC\xF5\xC2\xEB,\"A\"", "127.0.0.4"));  // 条码,"A"
    ASSERT_TRUE(sendScan(ScanPort, "=1+1", "127.0.0.5"));
    // Six lines: the header and one for each of five arrivals, the dropped DOUBLE included.
    ASSERT_TRUE(waitUntil([&] { return linesOf(readFile(path)).size() == 6; })) << readFile(path);

    const std::vector<std::string> lines = linesOf(readFile(path));
    EXPECT_EQ(lines[0], "时间,客户端,结果,条码");
    EXPECT_EQ(afterStamp(lines[1]), firstAddress + ",已输入,6901234567892");
    EXPECT_EQ(afterStamp(lines[2]), firstAddress + ",已忽略,DOUBLE");
    EXPECT_TRUE(afterStamp(lines[3]).starts_with("127.0.0.3:")) << lines[3];
    // A code too long is logged cut to 64 characters and an ellipsis.
    EXPECT_TRUE(lines[3].ends_with(",未输入," + std::string(64, 'L') + "…")) << lines[3];
    // A field with a comma or quote is quoted, each inner quote doubled.
    EXPECT_TRUE(lines[4].ends_with(",已输入,\"条码,\"\"A\"\"\"")) << lines[4];
    // The log puts an apostrophe before a leading "=", while the edit gets "=1+1" as it came.
    EXPECT_TRUE(lines[5].ends_with(",已输入,'=1+1")) << lines[5];
    EXPECT_EQ(target.text(), "6901234567892\r\n条码,\"A\"\r\n=1+1\r\n") << "the guard is the log's only";

    // Stamped with the local time of the arrival, to the millisecond.
    const std::regex stamp(R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3}),.*)");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(lines[1], parts, stamp)) << lines[1];
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Minutes of the day, taken modulo 1440 so midnight does not break it: stamped 23:59, read at
    // 00:01 gives (1 - 1439 + 1440) % 1440 = 2.
    const int minutes = std::stoi(parts[4]) * 60 + std::stoi(parts[5]);
    const int nowMinutes = now.wHour * 60 + now.wMinute;
    EXPECT_LE((nowMinutes - minutes + 1440) % 1440, 2) << lines[1];
}

// No edit takes the focus here, so the line may say typed or not typed; only what comes before it
// is checked.
TEST_F(SettingsTest, AnExistingLogIsOnlyAppendedTo) {
    TempFolder keep;
    const std::string path = keep.file("kept.csv");
    writeFile(path, "earlier,lines\r\nstay,here\r\n");
    start("Log=" + path);
    ASSERT_TRUE(program->scanUntilListed("APPENDED"));
    ASSERT_TRUE(waitUntil([&] { return linesOf(readFile(path)).size() == 3; })) << readFile(path);
    const std::string content = readFile(path);
    // The kept lines come first, whole, and the appended line starts with its stamp right after
    // them.
    EXPECT_TRUE(content.starts_with("earlier,lines\r\nstay,here\r\n2")) << content;
    EXPECT_TRUE(content.ends_with(",未输入,APPENDED\r\n") || content.ends_with(",已输入,APPENDED\r\n")) << content;
}

// Notepad saves UTF-8 with its mark: the keys are read all the same, and a
// folder's Chinese name names that folder, not another.
TEST_F(SettingsTest, ASettingsFileSavedAsUtf8IsReadInUtf8) {
    // A byte-order mark, then the keys; the Log value is written in UTF-8 bytes.
    program = std::make_unique<Program>(std::string("\xEF\xBB\xBF[data]\r\nPortA=1223\r\nPortB=1224\r\nButton=1\r\nNumber=1\r\n") +
                                        std::string(utf8Bytes(u8"Log=记录\\scans.csv")));
    ASSERT_TRUE(program->started());
    const std::string folder = program->folder().file("\xBC\xC7\xC2\xBC");  // 记录, in GBK
    // The folder is made after start and before the first scan, so the log is opened only when the
    // first line is written.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "UTF8-FILE"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "UTF8-FILE\t"; })) << "Button=1: Tab";
    // Two lines: the header and the one scan.
    EXPECT_TRUE(waitUntil([&] { return linesOf(readFile(folder + "\\scans.csv")).size() == 2; }));
    EXPECT_TRUE(readFile(folder + "\\scans.csv").ends_with(",已输入,UTF8-FILE\r\n"));
}

TEST_F(SettingsTest, ALogHeldOpenByAnotherProgramLosesNoLine) {
    start("Log=scans.csv");
    const std::string path = program->folder().file("scans.csv");
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    writeFile(path, "");
    // A share mode of 0 keeps the program from opening the file at all while this handle lives.
    FileHandle held(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held) << "no exclusive hold";
    std::string expected;
    for (int i = 1; i <= 3; ++i) {
        // Each scan comes from its own address with its own code.
        const std::string from = "127.0.0." + std::to_string(10 + i), code = "HELD-" + std::to_string(i);
        ASSERT_TRUE(sendScan(ScanPort, code, from.c_str()));
        ASSERT_TRUE(waitUntil([&] { return target.text().find(code) != std::string::npos; }));
        expected += code + "\n";
    }
    EXPECT_TRUE(waitUntil([&] { return statusLabel() == chinese(UiString::标签6日志失败); }));
    held.reset();
    // Once the hold ends, the header and all three waiting lines are written within 15 s.
    ASSERT_TRUE(waitUntil([&] { return linesOf(readFile(path)).size() == 4; }, 15000)) << readFile(path);
    std::string logged;
    // The last comma field of each line is its code; the header's last field is 条码.
    for (const std::string& line : linesOf(readFile(path))) logged += line.substr(line.rfind(',') + 1) + "\n";
    EXPECT_EQ(logged, "条码\n" + expected);
    // The status clears once the waiting lines are on disk.
    EXPECT_TRUE(waitUntil([&] { return statusLabel().empty(); }));
}

// --- Mode=type --------------------------------------------------------------

TEST_F(SettingsTest, TypingModeTypesTheCodeExactlyAndLeavesTheClipboardAlone) {
    // The value has spaces around it and a capital letter, and still turns typing on.
    start("Mode= Type ");
    // The clipboard is given "BEFORE" as CF_TEXT, to show at the end that typing left it as it
    // was.
    ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard());
    const std::string before = "BEFORE";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, before.size() + 1);
    std::memcpy(GlobalLock(block), before.c_str(), before.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();

    FocusedEdit target(true);
    ASSERT_TRUE(target.takeFocus());
    // GBK bytes, so the typed text must come out as the Chinese characters, not as the raw bytes.
    ASSERT_TRUE(sendScan(ScanPort, "\xCC\xF5\xC2\xEB" "ABC", "127.0.0.2"));  // 条码ABC
    EXPECT_TRUE(waitUntil([&] { return target.text() == "条码ABC\r\n"; })) << target.text();
    ASSERT_TRUE(sendScan(ScanPort, "x-1,2", "127.0.0.3"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "条码ABC\r\nx-1,2\r\n"; })) << target.text();
    EXPECT_EQ(clipboardText(), "BEFORE");
    // The history holds the wide text of each code, the GBK bytes turned to Unicode.
    EXPECT_EQ(program->historyOf(2), (std::vector<std::wstring>{L"\x6761\x7801" L"ABC", L"x-1,2"}));
}

// --- Bad input ----------------------------------------------------------------

struct BadCase {
    const char* name;
    std::string extra;
    std::string clientLabel;  // what 客户端 shows from the start
    bool scansTyped;          // a scan from 127.0.0.1 is typed
    std::string statusAfterScan;
};
// Lets gtest print a case by its name in failure messages instead of its bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class BadSettings : public SettingsTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadSettings, TheProgramRunsTellsTheUserAndTypesNothingItShouldNot) {
    const BadCase& c = GetParam();
    start(c.extra);
    EXPECT_EQ(clientLabel(), toWide(c.clientLabel));
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    TestClient phone(ScanPort, "127.0.0.1");
    ASSERT_TRUE(phone.connected());
    phone.sendAll("BAD-SETTINGS");
    // Typed cases also check the status text after the scan; the others check only that the
    // program closed the connection and typed nothing.
    if (c.scansTyped) {
        EXPECT_TRUE(waitUntil([&] { return target.text() == "BAD-SETTINGS\r\n"; })) << target.text();
        EXPECT_TRUE(waitUntil([&] { return statusLabel() == toWide(c.statusAfterScan); }));
    } else {
        EXPECT_TRUE(phone.waitForPeerClose());
        EXPECT_EQ(target.text(), "");
    }
    EXPECT_TRUE(program->running());
}

// Each case's name becomes its test name, so names keep to letters and underscores; the empty
// label and status texts mean nothing is shown there.
INSTANTIATE_TEST_SUITE_P(Table, BadSettings, testing::Values(
    BadCase{"garbage_in_every_key", "Allow=\x81\xFF\x01,\r\nLog=\r\nMode=\xFE\xFEtype", "Allow设置有误", false, ""},
    BadCase{"a_mebibyte_allow", "Allow=" + std::string(1 << 20, '1'), "Allow设置有误", false, ""},
    BadCase{"log_name_is_a_directory", "Log=.", "", true, "日志失败！"},
    BadCase{"log_in_a_folder_that_does_not_exist", "Log=no\\such\\folder\\scans.csv", "", true, "日志失败！"},
    BadCase{"mode_is_not_type", "Mode=typewriter", "", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
