#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CodePageTables.h"
#include "app/LineFramer.h"
#include "app/ScanHandler.h"
#include "encoding/Utf8.h"
#include "app/ScanLimits.h"
#include "output/KeySequence.h"

namespace {

// The main window's controls, on a fake clock.
class FakeWindow final : public ScanControls {
public:
    Text count = "1";
    bool enter = true, tab = false;
    std::vector<Text> history;

    Text repeatCountText() override { return count; }
    bool enterChecked() override { return enter; }
    bool tabChecked() override { return tab; }
    std::vector<uint32_t> codePages;
    void addHistory(const Text& code, uint32_t codePage, uint64_t) override {
        history.push_back(code);
        codePages.push_back(codePage);
    }
    int64_t nowMs() override { return now_; }
    void advance(int32_t ms) { now_ += ms; }

private:
    int64_t now_ = 0;
};

class RecordingDesktop final : public ScanOutput {
public:
    std::vector<Text> clipboard;
    std::string keys;  // one letter a press: P paste, E enter, T tab
    std::vector<std::pair<Text, NotTyped>> refused;

    std::vector<uint64_t> tickets;  // of every job, delivered or refused

    void refuse(ScanJob job, NotTyped why) override {
        refused.emplace_back(job.code, why);
        tickets.push_back(job.ticket);
    }

    void deliver(ScanJob job) override {
        tickets.push_back(job.ticket);
        clipboard.push_back(job.code);
        keys += 'P';
        for (const uint8_t key : job.keysAfter) keys += key == vk::Enter ? 'E' : key == vk::Tab ? 'T' : '?';
    }
};

// The log's view: one line an arrival, "client code" with a D for dropped.
class RecordingLog final : public ScanRecord {
public:
    std::vector<std::string> lines;
    uint64_t recordArrival(const Peer& client, std::string_view code, uint32_t, bool dropped) override {
        lines.push_back(clientAddressText(client) + " " + std::string(code) + (dropped ? " D" : ""));
        return lines.size();
    }
};

class ScanHandling : public testing::Test {
protected:
    ScanHandling() { state.options.codePage = {Gbk936, "…"}; }
    AppState state;
    FakeWindow window;
    RecordingDesktop desktop;
    RecordingLog log;

    void arrive(std::string_view bytes, const char* client = "192.168.1.5:50000") {
        handleArrival(state, window, log, desktop, bytes, peer(client));
    }
    // "a.b.c.d:port", as the record spells it.
    static Peer peer(const char* text) {
        unsigned a, b, c, d, port;
        EXPECT_EQ(std::sscanf(text, "%u.%u.%u.%u:%u", &a, &b, &c, &d, &port), 5) << text;
        return {a << 24 | b << 16 | c << 8 | d, static_cast<uint16_t>(port)};
    }
};

TEST_F(ScanHandling, PastesThenPressesThenListsTheCode) {
    arrive("6901234567892[ScannerGunSplitter]tail");
    EXPECT_EQ(desktop.clipboard, std::vector<Text>{"6901234567892"});
    EXPECT_EQ(desktop.keys, "PE");
    EXPECT_EQ(window.history, std::vector<Text>{"6901234567892"});
}

TEST_F(ScanHandling, AnEmptyCodeIsStillPastedKeyedAndListed) {
    arrive("[ScannerGunSplitter]x");
    EXPECT_EQ(desktop.clipboard, std::vector<Text>{""});
    EXPECT_EQ(desktop.keys, "PE");
    EXPECT_EQ(window.history, std::vector<Text>{""});
}

TEST_F(ScanHandling, AnEmptyTextOpensTheWindowButNothingElse) {
    arrive(std::string_view("\0abc", 4));
    EXPECT_TRUE(desktop.clipboard.empty());
    EXPECT_EQ(desktop.keys, "");
    EXPECT_TRUE(window.history.empty());
    // Nothing to type: settled as such, and only the record shows it.
    EXPECT_EQ(desktop.refused, (std::vector<std::pair<Text, NotTyped>>{{"", NotTyped::Empty}}));
    arrive("dropped");
    EXPECT_TRUE(window.history.empty());
}

TEST_F(ScanHandling, EveryArrivalIsRecordedWithItsCodeAndHandledOnesCarryTheirTicket) {
    arrive("first[ScannerGunSplitter]x");
    window.advance(100);
    arrive("again[ScannerGunSplitter]y", "192.168.1.5:50001");  // dropped, split all the same
    arrive(Text(9000, 'L'), "10.0.0.2:1");
    arrive(std::string_view("\0", 1), "10.0.0.3:1");
    const Text cut = Text(64, 'L') + "…";
    EXPECT_EQ(log.lines, (std::vector<std::string>{"192.168.1.5:50000 first", "192.168.1.5:50001 again D",
                                                   "10.0.0.2:1 " + cut, "10.0.0.3:1 "}));
    EXPECT_EQ(desktop.tickets, (std::vector<uint64_t>{1, 3, 4}));
}

TEST_F(ScanHandling, RepeatCountAndKeyChoiceAreReadAtEveryScan) {
    struct Case {
        Text count;
        bool enter, tab;
        std::string keys;
    };
    const Case cases[] = {
        {"3", true, false, "PEEE"}, {"2.9", false, true, "PTT"}, {"３", true, false, "PEEE"},
        {"abc", true, false, "P"},  {"", true, false, "P"},      {"-2", true, false, "P"},
        {"2", true, true, "PETET"}, {"0", true, false, "P"},
    };
    for (const Case& c : cases) {
        window.count = c.count;
        window.enter = c.enter;
        window.tab = c.tab;
        desktop.keys.clear();
        arrive("code");
        EXPECT_EQ(desktop.keys, c.keys) << "count " << c.count;
        window.advance(300);
    }
}

TEST_F(ScanHandling, AHugeRepeatCountIsBoundedSoTheWindowThreadIsNotHeldForHours) {
    for (const Text count : {"2147483647", "1e9", "1001", "1000"}) {
        window.count = count;
        desktop.keys.clear();
        arrive("code");
        EXPECT_EQ(desktop.keys, "P" + std::string(MaxPressesPerScan, 'E')) << count;
        window.advance(300);
    }
    window.count = "999";
    desktop.keys.clear();
    arrive("code");
    EXPECT_EQ(desktop.keys.size(), 1000u);
}

TEST_F(ScanHandling, ASwitchFromEnterToTabBetweenScansTakesEffect) {
    arrive("first");
    window.advance(400);
    window.enter = false;
    window.tab = true;
    arrive("second");
    EXPECT_EQ(desktop.keys, "PEPT");
}

TEST_F(ScanHandling, ArrivalsInsideTheWindowAreDroppedAndDoNotExtendIt) {
    arrive("one");
    window.advance(100);
    arrive("two");  // dropped
    window.advance(199);
    arrive("three");  // dropped: 299 ms after the first
    window.advance(1);
    arrive("four");  // 300 ms after the first: the window has closed
    EXPECT_EQ(window.history, (std::vector<Text>{"one", "four"}));
}

TEST_F(ScanHandling, AnArrivalAfterTheWindowIsHandled) {
    arrive("one");
    window.advance(400);
    arrive("two");
    EXPECT_EQ(window.history, (std::vector<Text>{"one", "two"}));
}

TEST_F(ScanHandling, ArrivalsEvery100msHandleOneInEachWindow) {
    for (int i = 0; i < 12; ++i) {
        arrive("scan" + std::to_string(i));
        window.advance(100);
    }
    // Each window closes 300 ms after it opened, just as the next arrival
    // comes: handled at 0, 300, 600 and 900 ms.
    EXPECT_EQ(window.history, (std::vector<Text>{"scan0", "scan3", "scan6", "scan9"}));
}

// Several phones: each sending address has a window of its own.
TEST_F(ScanHandling, EachAddressHasItsOwnWindow) {
    struct Step {
        int32_t at;  // ms since the start
        const char* client;
        const char* code;
    };
    // Phone A opens at 0 and closes at 300; B opens at 100 and closes at 400.
    const Step steps[] = {
        {0, "10.0.0.1:4000", "a1"},    {100, "10.0.0.2:5000", "b1"},  // another phone: handled
        {200, "10.0.0.1:4001", "a2"},  // A again, from a new connection: dropped
        {290, "10.0.0.2:5000", "b2"},  // dropped; does not extend B's window
        {320, "10.0.0.1:4002", "a3"},  // A's window closed at 300: handled
        {390, "10.0.0.2:5001", "b3"},  // B's still open until 400: dropped
        {410, "10.0.0.2:5002", "b4"},  // handled
    };
    int32_t now = 0;
    for (const Step& step : steps) {
        window.advance(step.at - now);
        now = step.at;
        arrive(step.code, step.client);
    }
    EXPECT_EQ(window.history, (std::vector<Text>{"a1", "b1", "a3", "b4"}));
}

TEST_F(ScanHandling, ThreePhonesScanningCloseTogetherAreAllHandled) {
    for (int round = 0; round < 5; ++round) {
        for (const char* client : {"10.0.0.1:1", "10.0.0.2:1", "10.0.0.3:1"}) {
            arrive(Text("scan ") + client, client);
            window.advance(50);
        }
        window.advance(1850);
    }
    EXPECT_EQ(window.history.size(), 15u);
}

TEST_F(ScanHandling, ACodeTooLongForABarcodeIsListedByItsStartAndNotTyped) {
    const Text ascii64(64, 'x');
    struct Case {
        Text bytes;
        Text listed;  // the history entry; empty when the code is typed
    };
    const Case cases[] = {
        {Text(MaxCodeBytes, '7'), ""},
        {Text(MaxCodeBytes + 1, '7'), Text(64, '7') + "…"},
        // A double-byte character that would straddle the 64th byte is left out whole.
        {Text(63, 'y') + "条" + Text(MaxCodeBytes, 'y'), Text(63, 'y') + "…"},
        {Text(62, 'y') + "条" + Text(MaxCodeBytes, 'y'), Text(62, 'y') + "条…"},
        // Only the code counts: the text after the separator may be long.
        {"short[ScannerGunSplitter]" + Text(100000, 'z'), ""},
        {Text(9000, 'w') + "[ScannerGunSplitter]tail", Text(64, 'w') + "…"},
        {Text(9000, 'w') + std::string(1, '\0') + "tail", Text(64, 'w') + "…"},
    };
    int n = 0;
    for (const Case& c : cases) {
        desktop.clipboard.clear();
        desktop.refused.clear();
        window.history.clear();
        arrive(c.bytes, ("10.0.0." + std::to_string(++n) + ":1").c_str());
        ASSERT_EQ(window.history.size(), 1u) << n;
        if (c.listed.empty()) {
            EXPECT_EQ(desktop.clipboard.size(), 1u) << n;
            EXPECT_TRUE(desktop.refused.empty()) << n;
        } else {
            EXPECT_TRUE(desktop.clipboard.empty()) << n;
            EXPECT_EQ(window.history.front(), c.listed) << n;
            ASSERT_EQ(desktop.refused.size(), 1u) << n;
            EXPECT_EQ(desktop.refused.front().second, NotTyped::TooLong) << n;
        }
    }
}

// Codes one per line: the framer has cut them already.  A double send is
// the same code again; a line the framer cut for its length is not typed.
TEST_F(ScanHandling, LinesOfAKeptConnectionAreCodesOfTheirOwn) {
    const Peer scanner = peer("10.0.0.9:4000");
    const auto line = [&](std::string_view bytes, bool tooLong = false) {
        handleLine(state, window, log, desktop, {bytes, tooLong}, scanner, nullptr);
    };
    line("A");
    line("B");
    line("B");  // within the period: a double send
    line("A[ScannerGunSplitter]note");
    line(Text(LineFramer::CapBytes + 1, 'x') + "[ScannerGunSplitter]", true);
    EXPECT_EQ(desktop.clipboard, (std::vector<Text>{"A", "B", "A"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"10.0.0.9:4000 A", "10.0.0.9:4000 B", "10.0.0.9:4000 B D",
                                                   "10.0.0.9:4000 A", "10.0.0.9:4000 " + Text(64, 'x') + "…"}));
    ASSERT_EQ(desktop.refused.size(), 1u);
    EXPECT_EQ(desktop.refused.front().second, NotTyped::TooLong);
}

// The splitter and the cap work on the bytes as they came; each code then
// carries the code page it is read in, and a long one is cut where its
// encoding allows.
TEST_F(ScanHandling, EachCodeCarriesTheCodePageTheSettingGivesIt) {
    const std::string_view utf = utf8Bytes(u8"货号-中文123");
    const struct {
        const char* encoding;
        std::string_view bytes;
        uint32_t codePage;
    } cases[] = {
        {"", utf, AnsiCodePage},
        {"UTF-8", "ABC", Utf8CodePage},
        {"950", "ABC", 950},
        {"auto", utf, Utf8CodePage},
        {"auto", "货号-中文123", AnsiCodePage},
    };
    for (const auto& c : cases) {
        state.options.encoding = encodingSetting(c.encoding);
        window.codePages.clear();
        window.advance(1000);
        arrive(Text(c.bytes) + "[ScannerGunSplitter]x");
        ASSERT_EQ(window.codePages.size(), 1u) << c.encoding;
        EXPECT_EQ(window.codePages.front(), c.codePage) << c.encoding;
        EXPECT_EQ(window.history.back(), c.bytes) << c.encoding;
    }
    state.options.encoding = encodingSetting("auto");
    window.advance(1000);
    const std::string_view han = utf8Bytes(u8"货");  // three bytes
    Text tooLong = "x";
    while (tooLong.size() <= MaxCodeBytes) tooLong += han;
    arrive(tooLong);
    EXPECT_EQ(window.codePages.back(), Utf8CodePage);
    Text listed = "x";
    for (int i = 0; i < 21; ++i) listed += han;  // 64 bytes; the 22nd would cut
    EXPECT_EQ(window.history.back(), listed + Text(utf8Bytes(u8"…")));
}

// "GS": a group separator is typed and listed as the text given, in the
// code's own code page; the record keeps the code as it came.
TEST_F(ScanHandling, AGroupSeparatorBecomesTheTextGivenButIsRecordedAsItCame) {
    const Text gs1 = "0104012345678901\x1D" "10ABC";
    const struct {
        std::optional<Text> setting;  // UTF-8
        const char* encoding;
        Text typed;
    } cases[] = {
        {std::nullopt, "", gs1},
        {"|", "", "0104012345678901|10ABC"},
        {"", "UTF-8", "010401234567890110ABC"},
        {"\xC2\xA7", "UTF-8", "0104012345678901\xC2\xA7" "10ABC"},  // §, as UTF-8
        {"\xC2\xA7", "", "0104012345678901\xA1\xEC" "10ABC"},       // §, as GBK
    };
    for (const auto& c : cases) {
        state.options.encoding = encodingSetting(c.encoding);
        state.options.groupSeparator = c.setting;
        state.options.groupSeparatorInCodePage = c.setting == "\xC2\xA7" ? "\xA1\xEC" : c.setting.value_or("");
        window.advance(1000);
        arrive(gs1);
        EXPECT_EQ(desktop.clipboard.back(), c.typed) << c.encoding;
        EXPECT_EQ(window.history.back(), c.typed) << c.encoding;
        EXPECT_EQ(log.lines.back(), "192.168.1.5:50000 " + gs1) << c.encoding;
    }
}

// The splitter ends a code in UTF-8 wherever it stands; stepping over
// double-byte characters as in GBK would skip it after an odd number of
// three-byte ones.
TEST_F(ScanHandling, TheSplitterEndsACodeInEitherEncoding) {
    const auto u8 = [](const char8_t* text) { return Text(utf8Bytes(text)); };
    const struct {
        const char* encoding;
        Text code;
        uint32_t codePage;
    } cases[] = {
        {"UTF-8", u8(u8"中"), Utf8CodePage},   {"UTF-8", u8(u8"中文"), Utf8CodePage},
        {"UTF-8", u8(u8"中文字"), Utf8CodePage}, {"auto", u8(u8"中"), Utf8CodePage},
        {"auto", u8(u8"中文字"), Utf8CodePage},  {"auto", "中", AnsiCodePage},
        {"auto", "中文字", AnsiCodePage},        {"", "中文字", AnsiCodePage},
        {"950", "A", 950},
    };
    for (const auto& c : cases) {
        state.options.encoding = encodingSetting(c.encoding);
        window.advance(1000);
        arrive(c.code + "[ScannerGunSplitter]" + u8(u8"尾巴"));
        EXPECT_EQ(window.history.back(), c.code) << c.encoding << ' ' << window.history.back().size();
        EXPECT_EQ(window.codePages.back(), c.codePage) << c.encoding;
    }
}

// A code too long, listed by its start: the mark in the code's own encoding.
TEST(ListedStart, EndsWithTheMarkOfTheCodesEncoding) {
    const Text long3(100, 'x');
    EXPECT_EQ(listedStart(long3, AnsiCodePage, {Gbk936, "…"}), Text(64, 'x') + "…");
    EXPECT_EQ(listedStart(long3, Utf8CodePage, {Gbk936, "…"}), Text(64, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(listedStart(long3, 950, {Big5950, "\xA1\x4B"}), Text(64, 'x') + "\xA1\x4B");
    EXPECT_EQ(listedStart(long3, 437, {}), Text(64, 'x') + "...");
    // GB18030's four-byte characters stay whole too.
    Text fours = "A";
    for (int i = 0; i < 20; ++i) fours += "\x81\x30\x81\x30";
    CodePageFacts gb18030{Gbk936, "\xA1\xAD"};
    gb18030.fourByteSequences = true;
    EXPECT_EQ(listedStart(fours, 54936, gb18030), fours.substr(0, 61) + "\xA1\xAD");
    EXPECT_EQ(listedStart("\xB0\xA1\x81\x30\x81\x30" + Text(70, 'x'), 54936, gb18030),
              "\xB0\xA1\x81\x30\x81\x30" + Text(58, 'x') + "\xA1\xAD");
    // A Windows whose ANSI code page is UTF-8: its codes are cut as UTF-8.
    const Text han = Text(utf8Bytes(u8"中"));
    Text threes;
    for (int i = 0; i < 30; ++i) threes += han;
    EXPECT_EQ(listedStart(threes, AnsiCodePage, {{}, "\xE2\x80\xA6", true}), threes.substr(0, 63) + "\xE2\x80\xA6");
}

// The start is cut between characters of the code's own code page: on
// 1252 every byte is one, so 64 bytes are kept whatever they are.
TEST(ListedStart, CutsBetweenTheCharactersOfEachCodePage) {
    const Text e9s(100, '\xE9');   // é on 1252, pairs on 936 and 950
    const Text odd = "x" + e9s;    // the pair at bytes 64 and 65 would straddle
    const struct {
        unsigned codePage;
        Text code, start;
    } cases[] = {
        {936, e9s, Text(64, '\xE9')},    {950, e9s, Text(64, '\xE9')},     {1252, e9s, Text(64, '\xE9')},
        {936, odd, "x" + Text(62, '\xE9')}, {950, odd, "x" + Text(62, '\xE9')}, {1252, odd, "x" + Text(63, '\xE9')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listedStart(c.code, c.codePage, {leadBytesFor(c.codePage), "."}), c.start + ".") << c.codePage;
}

TEST(HistoryCap, TheOldestEntriesGoBeyondTheCap) {
    EXPECT_EQ(historyExcess(0), 0u);
    EXPECT_EQ(historyExcess(MaxHistoryEntries), 0u);
    EXPECT_EQ(historyExcess(MaxHistoryEntries + 1), 1u);
    EXPECT_EQ(historyExcess(MaxHistoryEntries + 7), 7u);
}

}  // namespace
