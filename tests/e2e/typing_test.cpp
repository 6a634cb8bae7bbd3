// Scans typed rather than pasted, on the real program: the keys of the
// keyboard layout (Mode=keys), a pace between them (KeyDelay), and the
// window of a remote desktop, typed into by default.  The keys are recorded
// by a window of another process, as a target's are.
#include <gtest/gtest.h>

#include "tests/e2e/KeyRecorder.h"
#include "tests/e2e/ProgramDriver.h"

namespace {

constexpr int ScanPort = 1223;
constexpr POINT StatusLabel = {320, 134};
constexpr UINT VkPacket = 0xE7;

class TypingTest : public ProgramSuite {
protected:
    std::wstring status() const { return windowTextOf(program->control(StatusLabel.x, StatusLabel.y)); }
    std::unique_ptr<Program> program;
};

// Each character as the key that makes it on the keyboard, with Shift where
// it needs it, and the scan code a keyboard sends: a virtual machine's
// console reads nothing else.
TEST_F(TypingTest, ModeKeysPressesTheKeysOfTheLayoutWithTheirScanCodes) {
    program = std::make_unique<Program>(settingsWith("Mode=keys"));
    ASSERT_TRUE(program->started());
    KeyRecorder recorder("key_recorder.exe");
    ASSERT_TRUE(recorder.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "Ab1-x"));
    ASSERT_TRUE(waitUntil([&] { return recorder.text() == "Ab1-x\r"; })) << recorder.text();
    std::vector<UINT> keys;
    for (const KeyRecorder::Key& down : recorder.downs()) {
        keys.push_back(down.vk);
        EXPECT_NE(down.vk, VkPacket);
        EXPECT_EQ(down.scanCode, MapVirtualKeyW(down.vk, MAPVK_VK_TO_VSC)) << down.vk;
    }
    EXPECT_EQ(keys, (std::vector<UINT>{VK_SHIFT, 'A', 'B', '1', VK_OEM_MINUS, 'X', VK_RETURN}));
}

// KeyDelay: the keys come at its pace, and the program's window answers
// all the while.
TEST_F(TypingTest, KeyDelayPacesTheKeysAndTheWindowAnswersMeanwhile) {
    program = std::make_unique<Program>(settingsWith("Mode=keys\r\nKeyDelay=30"));
    ASSERT_TRUE(program->started());
    KeyRecorder recorder("key_recorder.exe");
    ASSERT_TRUE(recorder.takeFocus());
    const std::string code = "keydelay30pace";
    ASSERT_TRUE(sendScan(ScanPort, code));
    const auto slowest = program->slowestAnswerUntil([&] { return recorder.text() == code + "\r"; });
    ASSERT_TRUE(slowest) << recorder.log();
    const std::vector<KeyRecorder::Key> downs = recorder.downs();
    ASSERT_EQ(downs.size(), code.size() + 1) << recorder.log();
    for (std::size_t i = 1; i < downs.size(); ++i)
        EXPECT_GE(downs[i].time - downs[i - 1].time, 30u) << "key " << i;
    EXPECT_LT(*slowest, 250u);
}

// A remote session without clipboard sharing pastes its own clipboard: by
// default its window is typed into instead, and gets the code itself.
TEST_F(TypingTest, ARemoteDesktopWindowGetsTheCodeWithTheDefaultSettings) {
    struct Case {
        const char* name;
        std::optional<std::string> settings;
        std::string expected;
        bool typed;
    };
    const Case cases[] = {
        {"the default settings", std::nullopt, "REMOTE-1\r", true},
        // What the paste mode does there: a wrong code, and a paste that
        // the PC's clipboard never sees read.
        {"Mode=paste", settingsWith("Mode=paste"), "[REMOTE]\r", false},
    };
    for (const Case& c : cases) {
        program = std::make_unique<Program>(c.settings);
        ASSERT_TRUE(program->started()) << c.name;
        KeyRecorder session("mstsc.exe");
        ASSERT_TRUE(session.takeFocus()) << c.name;
        ASSERT_TRUE(sendScan(ScanPort, "REMOTE-1")) << c.name;
        EXPECT_TRUE(waitUntil([&] { return session.text() == c.expected; })) << c.name << ": " << session.text();
        if (c.typed) {
            EXPECT_EQ(program->historyOf(1), std::vector<std::wstring>{L"REMOTE-1"}) << c.name;
        }
        program.reset();
        ASSERT_TRUE(waitUntil([] { return portIsFree(ScanPort) && portIsFree(1224); }, 20000));
    }
}

// The user clicks into another window while a code is typed slowly: the
// rest of it goes nowhere, and the user is told.
TEST_F(TypingTest, AnotherWindowInFrontStopsACodeBeingTyped) {
    program = std::make_unique<Program>(settingsWith("Mode=keys\r\nKeyDelay=50"));
    ASSERT_TRUE(program->started());
    KeyRecorder recorder("key_recorder.exe");
    ASSERT_TRUE(recorder.takeFocus());
    const std::string code = "switchingwindowsmidcode";
    ASSERT_TRUE(sendScan(ScanPort, code));
    ASSERT_TRUE(waitUntil([&] { return recorder.text().size() >= 3; })) << recorder.text();
    FocusedEdit other;
    ASSERT_TRUE(other.takeFocus());
    ASSERT_TRUE(waitUntil([&] { return status() == chinese(UiString::标签6粘贴失败); })) << recorder.text();
    const std::string typed = recorder.text();
    EXPECT_TRUE(code.starts_with(typed) && typed.size() < code.size()) << typed;
    EXPECT_EQ(other.text(), "") << "the new window got part of the code";
    // Nothing comes later either.
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(other.text(), "");
    EXPECT_EQ(recorder.text(), typed);
}

}  // namespace
