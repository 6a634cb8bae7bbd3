/*
 * Runs initialiseOnStart against fake window controls and a fake settings source, and checks how
 * otherCopyOf reads the result of making the mutex. The settings fake answers from a map and fails
 * any read made before ensureConfigFile, so every startup test also pins that order. The cases
 * cover the boxes and key choice, the optional keys for other senders, the output template and
 * group separator, a repeated allow list, no network address, and telling another running copy
 * apart.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/InstanceRule.h"
#include "app/StartupInit.h"

namespace {

// Keeps each value startup writes. The ports start non-empty, so the missing-keys test shows they
// are really overwritten. checkEnter and checkTab only ever set their flag, so a flag left false
// means that key was never chosen.
class FakeControls final : public StartupControls {
public:
    Text portA = "1223", portB = "1224", count = "1", address;
    bool enter = false, tab = false;
    void setPortAText(const Text& t) override { portA = t; }
    void setPortBText(const Text& t) override { portB = t; }
    void setRepeatCountText(const Text& t) override { count = t; }
    void checkEnter() override { enter = true; }
    void checkTab() override { tab = true; }
    void setAddressCaption(const Text& t) override { address = t; }
};

// Keys missing from the map read as empty text, which is what startup sees for a key absent from
// the file.
class FakeSettings final : public SettingsSource {
public:
    std::map<std::string, Text> values;
    bool ensured = false;
    void ensureConfigFile() override { ensured = true; }
    Text readConfigValue(const char* section, const char* key) override {
        // Makes the ensure-then-read order part of every test that uses this fake.
        EXPECT_TRUE(ensured) << "read before the file was ensured";
        EXPECT_STREQ(section, "data");
        const auto found = values.find(key);
        return found == values.end() ? Text() : found->second;
    }
    Text readConfigText(const char* section, const char* key) override { return readConfigValue(section, key); }
    WidePath readConfigPath(const char* section, const char* key) override {
        const Text value = readConfigValue(section, key);
        // Widens byte by byte, which keeps the text only because the test values are ASCII.
        return WidePath(value.begin(), value.end());  // ASCII here
    }
    bool hasConfigKey(const char*, const char* key) override { return values.count(key) != 0; }
    // A map holds a key once, so the extra count lets a test claim a key appears twice in the
    // file.
    std::size_t configKeyCount(const char*, const char* key) override { return values.count(key) + repeats; }
    Text configFileText() override { return text; }
    std::size_t repeats = 0;  // keys given once more than `values` says
    Text text;  // the file as a whole
};

TEST(StartupInit, PutsTheSettingsIntoTheControlsAndShowsTheFirstAddress) {
    AppState state;
    // A call to admit at time 1, right after this one at time 0, is expected to pass only because
    // startup cleared what this first call left behind.
    state.suppression.admit(0x0A000001, 0);
    FakeControls controls;
    FakeSettings settings;
    settings.values = {{"PortA", "5000"}, {"PortB", "1224"}, {"Number", "2"}, {"Button", "0"}};
    // The lambda is the source of local addresses. The first one becomes the caption, and the
    // whole list is kept in the state.
    initialiseOnStart(state, controls, settings, [] { return TextArray{"192.168.1.5", "10.0.0.2"}; });
    EXPECT_EQ(controls.portA, "5000");
    EXPECT_EQ(controls.portB, "1224");
    EXPECT_EQ(controls.count, "2");
    EXPECT_TRUE(controls.enter);
    EXPECT_FALSE(controls.tab);
    EXPECT_EQ(controls.address, "192.168.1.5");
    EXPECT_TRUE(state.suppression.admit(0x0A000001, 1)) << "the suppression starts afresh";
    EXPECT_EQ(state.localAddresses, (TextArray{"192.168.1.5", "10.0.0.2"}));
}

// Tab is checked for every value except an exact "0", including a missing key (nullptr), text with
// spaces around the zero, and "00".
TEST(StartupInit, OnlyALoneZeroSelectsEnter) {
    for (const char* button : std::initializer_list<const char*>{"1", "00", " 0", "0 ", "", "Enter", nullptr}) {
        AppState state;
        FakeControls controls;
        FakeSettings settings;
        if (button) settings.values["Button"] = button;
        initialiseOnStart(state, controls, settings, [] { return TextArray{}; });
        EXPECT_FALSE(controls.enter) << (button ? button : "(missing)");
        EXPECT_TRUE(controls.tab) << (button ? button : "(missing)");
    }
}

// The keys beyond the default file: each off while it is missing.
TEST(StartupInit, ReadsTheKeysForOtherSendersAndLeavesThemOffWithoutThem) {
    // Mode is trimmed and read without regard to case, with "Type" giving Characters. Frame takes
    // "LINE" but not "lines". "GBK" leaves the default encoding. The TypeInto list drops its blank
    // entry and trims the others.
    const struct {
        std::map<std::string, Text> values;
        TypingSettings typing;
        bool frameLines;
        CodeEncoding encoding;
    } cases[] = {
        {{}, {}, false, {}},
        {{{"Mode", " Type "}, {"Frame", "LINE"}, {"Encoding", "utf-8"}},
         {OutputMode::Characters, std::nullopt, {}}, true, {CodeEncoding::Kind::CodePage, Utf8CodePage}},
        {{{"Frame", "lines"}, {"Encoding", "auto"}}, {}, false, {CodeEncoding::Kind::Auto, AnsiCodePage}},
        {{{"Frame", ""}, {"Encoding", "GBK"}}, {}, false, {}},
        {{{"Mode", "keys"}, {"KeyDelay", "30"}, {"TypeInto", "rdp.exe, , x.exe"}},
         {OutputMode::Keys, 30, {"rdp.exe", "x.exe"}}, false, {}},
    };
    for (const auto& c : cases) {
        AppState state;
        FakeControls controls;
        FakeSettings settings;
        settings.values = c.values;
        initialiseOnStart(state, controls, settings, [] { return TextArray{}; });
        EXPECT_EQ(state.options.typing, c.typing);
        EXPECT_EQ(state.options.frameLines, c.frameLines);
        EXPECT_EQ(state.options.encoding, c.encoding);
    }
}

// The system's reader gives the first of two keys: a blank Allow= before
// the real list would let everyone in.
// "Output" is read as a template, or refused with its reason; a blank one
// is no template.  "GS" counts even when blank: it drops the separators.
TEST(StartupInit, ReadsTheOutputTemplateAndWhatAGroupSeparatorBecomes) {
    // A blank Output falls back to the default template, but a blank GS gives empty text rather
    // than no value. "{TAB}" has no {CODE}, so it is kept as a NoCode error.
    const struct {
        std::map<std::string, Text> values;
        ParsedTemplate output;
        std::optional<Text> groupSeparator;
    } cases[] = {
        {{}, defaultOutput(), std::nullopt},
        {{{"Output", ""}, {"GS", ""}}, defaultOutput(), Text()},
        {{{"Output", "IN-{CODE}{TAB}"}, {"GS", "|"}}, parseOutputTemplate("IN-{CODE}{TAB}"), Text("|")},
        {{{"Output", "{TAB}"}}, TemplateError{TemplateError::Why::NoCode, {}}, std::nullopt},
    };
    for (const auto& c : cases) {
        AppState state;
        FakeControls controls;
        FakeSettings settings;
        settings.values = c.values;
        initialiseOnStart(state, controls, settings, [] { return TextArray{}; });
        EXPECT_EQ(state.options.typing.output, c.output);
        EXPECT_EQ(state.options.groupSeparator, c.groupSeparator);
    }
}

// With repeats set to 1, Allow counts as given twice, and the options then carry no allow list.
// The Log value is trimmed of its spaces and widened.
TEST(StartupInit, AnAllowListGivenTwiceLetsNobodyIn) {
    AppState state;
    FakeControls controls;
    FakeSettings settings;
    settings.values = {{"Allow", ""}, {"Log", " D:\\logs\\scans.csv "}};
    settings.repeats = 1;
    initialiseOnStart(state, controls, settings, [] { return TextArray{}; });
    EXPECT_FALSE(state.options.allow.has_value());
    EXPECT_EQ(state.options.logName, L"D:\\logs\\scans.csv");
}

// No key gives an empty box, and an empty address list leaves the caption empty and no addresses
// in the state.
TEST(StartupInit, MissingKeysEmptyTheBoxesAndNoAddressShowsNoNetwork) {
    AppState state;
    FakeControls controls;
    FakeSettings settings;
    initialiseOnStart(state, controls, settings, [] { return TextArray{}; });
    EXPECT_EQ(controls.portA, "");
    EXPECT_EQ(controls.portB, "");
    EXPECT_EQ(controls.count, "");
    EXPECT_EQ(controls.address, "");  // the window says so in words
    EXPECT_TRUE(state.localAddresses.empty());
}

// A copy started normally cannot open the mutex of a copy that runs as
// administrator: that is another copy, and the user is told, rather than a
// second copy whose ports cannot listen.
TEST(SingleInstance, TellsAnotherCopyFromWhatMakingTheMutexSaid) {
    struct Case {
        bool created;
        uint32_t error;
        OtherCopy other;
    };
    // Only a mutex that was not created and an access error mean an elevated copy. A mutex created
    // alongside error 183 means a plain copy. Any other failure lets this copy run.
    const Case cases[] = {
        {true, 0, OtherCopy::None},
        {true, 183, OtherCopy::Running},         // ERROR_ALREADY_EXISTS
        {false, 5, OtherCopy::RunningElevated},  // ERROR_ACCESS_DENIED
        {false, 8, OtherCopy::None},             // no memory: run all the same
    };
    for (const Case& c : cases) EXPECT_EQ(otherCopyOf(c.created, c.error), c.other) << c.created << " " << c.error;
}

}  // namespace
