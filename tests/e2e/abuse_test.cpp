// Bad peers, bad files and heavy load against the real program().  After each
// of them the program still handles a fresh scan correctly, and its private
// bytes and handle count come back close to where they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/e2e/ProgramDriver.h"
#include "ui/UiRules.h"

namespace {

constexpr int ScanPort = 1223;
constexpr int DrainPort = 1224;
constexpr POINT CountBox = {344, 96}, PortABox = {82, 56}, EnterRadio = {296, 40}, TabRadio = {296, 65};

// Growth of the program's private bytes and handle count that is no leak:
// allocator slack and Wine's own caches.
constexpr SIZE_T PrivateBytesSlack = 8 << 20;
constexpr DWORD HandleSlack = 64;

class AbuseTest : public testing::Test {
protected:
    void SetUp() override {
        startSockets();
        ASSERT_TRUE(waitUntil([] { return portIsFree(ScanPort) && portIsFree(DrainPort); }, 20000));
        started = std::make_unique<Program>();
        ASSERT_TRUE(program().started());
        // Scans are typed only into another program's window.
        ASSERT_TRUE(target.takeFocus());
        ASSERT_TRUE(program().scanUntilListed("WARM-UP"));
        baseline = program().stats();
    }
    Program& program() { return *started; }

    // The program still types a fresh scan, and its resources have settled.
    void expectRecovered(SIZE_T historyBytes = 0) {
        ASSERT_TRUE(program().scanUntilListed("FRESH-0042[ScannerGunSplitter]tail"));
        EXPECT_EQ(program().history().back(), L"FRESH-0042");
        EXPECT_TRUE(waitUntil([] { return clipboardText() == "FRESH-0042"; })) << clipboardText();
        const ProcessStats now = program().stats();
        EXPECT_LE(now.privateBytes, baseline.privateBytes + PrivateBytesSlack + historyBytes)
            << "private bytes grew from " << baseline.privateBytes << " to " << now.privateBytes;
        EXPECT_LE(now.handles, baseline.handles + HandleSlack)
            << "handles grew from " << baseline.handles << " to " << now.handles;
    }

    std::unique_ptr<Program> started;
    FocusedEdit target;
    ProcessStats baseline;
};

TEST_F(AbuseTest, TwoThousandConnectAndCloseCycles) {
    for (int i = 0; i < 2000; ++i) {
        TestClient client(i % 2 ? ScanPort : DrainPort);
        ASSERT_TRUE(client.connected()) << i;
    }
    expectRecovered();
}

// From 20 devices, 50 connections each: under the bound of one device.
TEST_F(AbuseTest, AThousandClientsHeldOpenThenDropped) {
    std::vector<std::unique_ptr<TestClient>> clients;
    std::string from;
    for (int i = 0; i < 1000; ++i) {
        from = "127.0.0." + std::to_string(1 + i % 20);
        clients.push_back(std::make_unique<TestClient>(ScanPort, from.c_str()));
        ASSERT_TRUE(clients.back()->connected()) << i;
    }
    // The last one to connect is the one the client label shows.
    const std::wstring last = toWide(from) + L":" + std::to_wstring(clients.back()->localPort());
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(program().control(80, 96)) == last; }, 30000));
    clients.clear();
    expectRecovered();
}

TEST_F(AbuseTest, OneDeviceHoldsAtMost64Connections) {
    std::vector<std::unique_ptr<TestClient>> held;
    for (int i = 0; i < 64; ++i) held.push_back(std::make_unique<TestClient>(ScanPort, "127.0.0.9"));
    const std::wstring label = L"127.0.0.9:" + std::to_wstring(held.back()->localPort());
    ASSERT_TRUE(waitUntil([&] { return windowTextOf(program().control(80, 96)) == label; }));
    TestClient extra(ScanPort, "127.0.0.9");
    ASSERT_TRUE(extra.connected());  // the system accepts; the program closes it at once
    EXPECT_TRUE(extra.waitForPeerClose());
    EXPECT_EQ(windowTextOf(program().control(80, 96)), label) << "no event for the refused one";
    // Another device is not affected, and a place freed is a place again.
    EXPECT_TRUE(program().scanUntilListed("OTHER-DEVICE", "127.0.0.10"));
    held.pop_back();
    TestClient again(ScanPort, "127.0.0.9");
    const std::wstring againLabel = L"127.0.0.9:" + std::to_wstring(again.localPort());
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(program().control(80, 96)) == againLabel; }));
    held.clear();
    expectRecovered();
}

TEST_F(AbuseTest, ResetsSilentPeersAndTrickles) {
    {
        TestClient resetter(ScanPort);
        ASSERT_TRUE(resetter.sendAll(std::string(200000, 'R')));
        resetter.reset();
    }
    TestClient silent(ScanPort);  // connects and never sends, through all of it
    ASSERT_TRUE(silent.connected());
    // One byte at a time, with pauses: every byte is an arrival, handled only
    // when no other arrival came within the 300 ms before it.
    TestClient trickle(ScanPort);
    const std::string bytes = "ABCDEFGHIJKL";
    const std::size_t before = program().history().size();
    for (char c : bytes) {
        ASSERT_TRUE(trickle.sendAll(std::string(1, c)));
        waitUntil([] { return false; }, 100);  // the pause between a trickling peer's bytes
    }
    std::wstring trickled;
    EXPECT_TRUE(waitUntil([&] {
        trickled.clear();
        const auto history = program().history();
        for (std::size_t i = before; i < history.size(); ++i)
            if (history[i].size() == 1) trickled += history[i];
        return trickled.size() >= 2;  // about one byte in three is handled
    })) << "trickled bytes handled: " << trickled.size();
    for (std::size_t i = 1; i < trickled.size(); ++i) EXPECT_LT(trickled[i - 1], trickled[i]) << "out of order";
    expectRecovered();
}

struct ArrivalCase {
    const char* name;
    std::string bytes;
    std::string code;  // what the rules make of it: on the clipboard and listed
    // For a code too long to be a barcode: not typed, and listed as this.
    std::wstring listedInstead = {};
};
void PrintTo(const ArrivalCase& c, std::ostream* out) { *out << c.name; }

class ArrivalBytes : public AbuseTest, public testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalBytes, AreHandledExactlyAsTheRulesSay) {
    ASSERT_TRUE(program().scanUntilListed(GetParam().bytes));
    const std::string clipboard = clipboardText();
    const std::string& code = GetParam().code;
    if (!GetParam().listedInstead.empty()) {
        EXPECT_EQ(program().history().back(), GetParam().listedInstead);
        EXPECT_EQ(clipboard, "WARM-UP") << "not typed: the clipboard still holds the scan before";
        EXPECT_EQ(windowTextOf(program().control(320, 134)), chinese(UiString::标签6粘贴失败));
    } else {
        EXPECT_EQ(clipboard.size(), code.size());
        EXPECT_TRUE(clipboard == code) << "the clipboard holds other bytes than the code";
        EXPECT_EQ(program().history().back().empty(), GetParam().code.empty());
    }
    expectRecovered(GetParam().bytes.size() * 2);
}

INSTANTIATE_TEST_SUITE_P(Table, ArrivalBytes, testing::Values(
    ArrivalCase{"zero_bytes", std::string("AB\0CD\0", 6), "AB"},
    ArrivalCase{"lone_lead_byte_at_the_end", "AB\x81", "AB\x81"},
    ArrivalCase{"backslash_trail_byte", "\x95\x5C[ScannerGunSplitter]x", "\x95\x5C"},
    ArrivalCase{"separator_straddling_a_character", "\x95[ScannerGunSplitter]", "\x95[ScannerGunSplitter]"},
    ArrivalCase{"one_mebibyte_without_separator", std::string(1 << 20, 'M'), "", std::wstring(64, L'M') + L"\x2026"},
    ArrivalCase{"the_longest_code", std::string(8192, 'L'), std::string(8192, 'L')},
    ArrivalCase{"separator_alone", "[ScannerGunSplitter]", ""},
    ArrivalCase{"control_characters", "\x1D" "01\x04", "\x1D" "01\x04"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AbuseTest, SixtyFourMebibytesToEachPortWhileAnotherPhoneKeepsScanning) {
    const std::size_t size = std::size_t(64) << 20;
    int sentScans = 0;
    {
        // To the scan port from a device of its own: the warm-up scan's window is not its.
        StreamLimits flood{.chunkBytes = 1 << 20, .totalBytes = size, .fill = 'F', .from = "127.0.0.3"};
        StreamingPeer scans(ScanPort, flood);
        flood.from = nullptr;
        StreamingPeer drain(DrainPort, flood);
        ASSERT_TRUE(waitUntil([&] {
            // Another phone, so that the flood's suppression windows are not its.
            sendScan(ScanPort, "DURING-" + std::to_string(sentScans++) + "[ScannerGunSplitter]", "127.0.0.2");
            DWORD_PTR ignored;
            // The window keeps answering all the while.
            EXPECT_TRUE(SendMessageTimeoutW(program().mainWindow(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored));
            return scans.done() && drain.done();
        }, 120000));
        EXPECT_EQ(scans.sent(), size);
        EXPECT_EQ(drain.sent(), size);
        EXPECT_TRUE(scans.stop()) << "the flooding thread did not end";
        EXPECT_TRUE(drain.stop()) << "the flooding thread did not end";
    }
    // The flood is listed by its start only and never typed; the other phone's scans land.
    const std::wstring floodEntry = std::wstring(64, L'F') + L"\x2026";
    EXPECT_TRUE(waitUntil([&] {
        const auto history = program().history();
        return std::find(history.begin(), history.end(), floodEntry) != history.end();
    }, 30000));
    EXPECT_TRUE(waitUntil([&] { return target.text().find("DURING-") != std::string::npos; }, 30000));
    EXPECT_EQ(target.text().find('F'), std::string::npos) << "flood bytes were typed";
    const ProcessStats after = program().stats();
    EXPECT_LE(after.peakCommit, baseline.privateBytes + (SIZE_T(64) << 20))
        << "the commit charge rose from " << baseline.privateBytes << " to a peak of " << after.peakCommit;
    std::printf("commit at start %zu, peak during the flood %zu\n", static_cast<std::size_t>(baseline.privateBytes),
                static_cast<std::size_t>(after.peakCommit));
    const auto history = program().history();
    SIZE_T listed = 0;
    for (const auto& item : history) listed += item.size() * 2;
    expectRecovered(listed * 2);
}

}  // namespace

// Settings files and start-up conditions: each test starts its own program.
namespace {

class StartupAbuse : public testing::Test {
protected:
    void SetUp() override {
        startSockets();
        ASSERT_TRUE(waitUntil([] { return portIsFree(ScanPort) && portIsFree(DrainPort); }, 20000));
    }
};

struct SettingsCase {
    const char* name;
    std::string content;
    std::wstring portA, count;
    bool enter;
    std::string typed;  // what a scan of "S" types into a focused edit
};
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

// ASCII text as a file saved in UTF-16, with its mark.
std::string inUtf16(std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += {c, '\0'};
    return bytes;
}

class SettingsFiles : public StartupAbuse, public testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsFiles, StartAndShowWhatTheRulesSayWithoutRewritingTheFile) {
    const SettingsCase& c = GetParam();
    Program program(c.content);
    ASSERT_TRUE(program.started());
    const std::wstring portA = windowTextOf(program.control(PortABox.x, PortABox.y));
    EXPECT_EQ(portA.size(), c.portA.size());
    EXPECT_TRUE(portA == c.portA) << "PortA shows other text";
    EXPECT_EQ(windowTextOf(program.control(CountBox.x, CountBox.y)), c.count);
    EXPECT_EQ(isChecked(program.control(EnterRadio.x, EnterRadio.y)), c.enter);
    EXPECT_EQ(isChecked(program.control(TabRadio.x, TabRadio.y)), !c.enter);
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "S"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == c.typed; })) << target.text();
    EXPECT_EQ(readFile(program.folder().file("WLconfig.ini")), c.content);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsFiles, testing::Values(
    SettingsCase{"binary_garbage", std::string("\x00\xFF\xFE[data\x01\r\n\x80=\x81\x00", 14), L"", L"", false, "S"},
    SettingsCase{"a_mebibyte_line", "[data]\r\nPortA=" + std::string(1 << 20, '9') + "\r\nNumber=1\r\nButton=0",
                 std::wstring(10239, L'9'), L"1", true, "S\r\n"},
    SettingsCase{"keys_repeated", "[data]\r\nNumber=2\r\nNumber=3\r\nButton=0\r\nButton=1", L"", L"2", true,
                 "S\r\n\r\n"},
    SettingsCase{"keys_in_another_case", "[DATA]\r\nporta=7\r\nNUMBER=1\r\nbutton=0", L"7", L"1", true, "S\r\n"},
    SettingsCase{"number_minus_one", "[data]\r\nNumber=-1\r\nButton=0", L"", L"-1", true, "S"},
    SettingsCase{"number_full_width", "[data]\r\nNumber=\xA3\xB2\r\nButton=0", L"", L"\xFF12", true, "S\r\n\r\n"},
    // Saved by Notepad as UTF-8, with its mark or without, and as UTF-16.
    SettingsCase{"utf8_with_the_mark", "\xEF\xBB\xBF[data]\r\nPortA=7\r\nNumber=2\r\nButton=1", L"7", L"2", false,
                 "S\t\t"},
    SettingsCase{"utf8_number_full_width", "[data]\r\nNumber=\xEF\xBC\x92\r\nButton=0", L"", L"\xFF12", true,
                 "S\r\n\r\n"},
    SettingsCase{"utf16", inUtf16("[data]\r\nNumber=2\r\nButton=0"), L"", L"2", true, "S\r\n\r\n"},
    SettingsCase{"number_low_bits_one", "[data]\r\nNumber=4294967297\r\nButton=1", L"", L"4294967297", false,
                 "S\t"},
    // Two thousand million presses would hold the program for hours: bounded.
    SettingsCase{"number_in_the_billions", "[data]\r\nNumber=2147483647\r\nButton=1", L"", L"2147483647", false,
                 "S" + std::string(1000, '\t')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupAbuse, ADirectoryNamedLikeTheFileReadsEveryKeyEmpty) {
    Program program(std::nullopt);
    // The program created its file; it ends, the file becomes a directory,
    // and the program starts again.
    ASSERT_TRUE(program.started());
    const std::string folder = program.folder().path();
    ASSERT_TRUE(program.terminate());
    ASSERT_TRUE(DeleteFileA(program.folder().file("WLconfig.ini").c_str()) ||
                !fileExists(program.folder().file("WLconfig.ini")));
    ASSERT_TRUE(CreateDirectoryA(program.folder().file("WLconfig.ini").c_str(), nullptr));
    auto second = Program::startIn(folder);
    ASSERT_TRUE(second->started());
    EXPECT_EQ(windowTextOf(second->control(CountBox.x, CountBox.y)), L"");
    EXPECT_TRUE(isChecked(second->control(TabRadio.x, TabRadio.y)));
    EXPECT_TRUE(GetFileAttributesA(program.folder().file("WLconfig.ini").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(StartupAbuse, AFolderWhereTheFileCannotBeCreated) {
    // Prepared from outside by the test run: the program stands in a folder
    // that nobody, root included, may write to.
    const char* folder = std::getenv("WENLO_READONLY_FOLDER");
    if (!folder || !*folder || !fileExists(folder)) GTEST_SKIP() << "no read-only folder was prepared";
    auto program = Program::startIn(folder);
    ASSERT_TRUE(program->started());
    EXPECT_FALSE(fileExists(std::string(folder) + "\\WLconfig.ini"));
    EXPECT_EQ(windowTextOf(program->control(CountBox.x, CountBox.y)), L"");
    EXPECT_EQ(windowTextOf(program->control(PortABox.x, PortABox.y)), L"");
    EXPECT_TRUE(isChecked(program->control(TabRadio.x, TabRadio.y)));
    EXPECT_TRUE(program->scanUntilListed("STILL-SCANS"));
}

TEST_F(StartupAbuse, APortTakenByAnotherProgramAtStartIsShownAndRetried) {
    SocketHandle taken = takePort(ScanPort);
    ASSERT_TRUE(taken);
    Program program;
    ASSERT_TRUE(program.started());
    EXPECT_FALSE(program.findWindow("#32770")) << "no message box at a taken port";
    const HWND clientLabel = program.control(80, 96);
    EXPECT_EQ(windowTextOf(clientLabel), toWide("端口1223无法监听"));
    TestClient drain(DrainPort);
    ASSERT_TRUE(drain.connected());
    EXPECT_TRUE(drain.sendAll(std::string(16 << 20, 'd')));  // read and discarded
    EXPECT_EQ(windowTextOf(clientLabel), toWide("端口1223无法监听")) << "a client does not hide it";
    // The other program lets go: within a few seconds the program listens.
    taken.reset();
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(clientLabel).empty(); }));
    EXPECT_TRUE(program.scanUntilListed("AFTER-THE-PORT-FREED"));
    EXPECT_TRUE(waitUntil([&] { return target.text() == "AFTER-THE-PORT-FREED\r\n"; })) << target.text();
}

TEST_F(StartupAbuse, BothPortsTakenAreNamedTogetherAndEachFreedInTurn) {
    SocketHandle scan = takePort(ScanPort), drain = takePort(DrainPort);
    ASSERT_TRUE(scan && drain);
    Program program;
    ASSERT_TRUE(program.started());
    const HWND clientLabel = program.control(80, 96);
    EXPECT_EQ(windowTextOf(clientLabel), toWide("端口1223、1224无法监听"));
    scan.reset();
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(clientLabel) == toWide("端口1224无法监听"); }));
    drain.reset();
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(clientLabel).empty(); }));
}

TEST_F(StartupAbuse, ManyStartsAtOnceLeaveOneCopyThatWorks) {
    Program first;
    ASSERT_TRUE(first.started());
    std::vector<std::unique_ptr<Program>> more;
    for (int i = 0; i < 5; ++i) more.push_back(std::make_unique<Program>());
    for (auto& copy : more) {
        EXPECT_FALSE(copy->started());
        EXPECT_TRUE(copy->waitForExit(10000));
    }
    EXPECT_FALSE(first.findWindow("#32770"));
    EXPECT_TRUE(first.scanUntilListed("TO-THE-FIRST"));
    EXPECT_TRUE(first.running());
}

}  // namespace
