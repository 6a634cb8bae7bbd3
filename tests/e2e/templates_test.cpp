// Scans sent in the shape of an "Output" template, on the real program: a
// prefix, the code with its group separators replaced, keys, the date and a
// pause, into a window of another process that pastes as an editor does.
#include <gtest/gtest.h>

#include "tests/e2e/KeyRecorder.h"
#include "tests/e2e/ProgramDriver.h"

namespace {

constexpr int ScanPort = 1223;
constexpr POINT StatusLabel = {320, 134};

std::string today(const wchar_t* picture) {
    wchar_t date[64] = {};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, picture, date, 64, nullptr);
    return std::string(date, date + wcslen(date));  // ASCII digits and dashes
}

class TemplatesTest : public ProgramSuite {
protected:
    std::wstring status() const { return windowTextOf(program->control(StatusLabel.x, StatusLabel.y)); }
    std::unique_ptr<Program> program;
};

// A GS1 code into a sheet: its group separator as "|", a Tab to the next
// column, today's date, and the window's own Enter.  The date goes in a
// paste of its own, offered only once the window has read the first.
TEST_F(TemplatesTest, ATypicalTemplateTypesThePrefixTheCodeTheDateAndTheKeys) {
    program = std::make_unique<Program>(settingsWith("Output=IN-{CODE}{TAB}{DATE:yyyy-MM-dd}{KEYS}\r\nGS=|\r\nButton=0"));
    ASSERT_TRUE(program->started());
    KeyRecorder sheet("key_recorder.exe");
    ASSERT_TRUE(sheet.takeFocus());
    const std::string before = today(L"yyyy-MM-dd");
    ASSERT_TRUE(sendScan(ScanPort, "0104012345678901\x1D" "10ABC"));
    const std::string expected = "IN-0104012345678901|10ABC\t";
    ASSERT_TRUE(waitUntil([&] { return sheet.text().size() >= expected.size() + before.size() + 1; })) << sheet.log();
    const std::string date = sheet.text().substr(expected.size(), before.size());
    EXPECT_TRUE(date == before || date == today(L"yyyy-MM-dd")) << date;
    EXPECT_EQ(sheet.text(), expected + date + "\r");
    EXPECT_EQ(program->historyOf(1), std::vector<std::wstring>{L"0104012345678901|10ABC"});
    EXPECT_EQ(status(), L"");
}

// Ctrl+S and F5 after the code: each modifier goes down before its key and
// comes up after it, so nothing after the scan is pressed with Ctrl held.
TEST_F(TemplatesTest, KeysAfterTheCodeComeWithTheirModifiersLetGo) {
    program = std::make_unique<Program>(settingsWith("Output={CODE}{CTRL+S}{F5}"));
    ASSERT_TRUE(program->started());
    KeyRecorder form("key_recorder.exe");
    ASSERT_TRUE(form.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "SAVE-1"));
    const std::string paste = "+17 +86 -17 -86", keys = "+17 +83 -83 -17 +116 -116";
    ASSERT_TRUE(waitUntil([&] { return form.strokes().ends_with(keys); })) << form.strokes();
    EXPECT_EQ(form.strokes(), paste + " " + keys);
    EXPECT_EQ(form.text(), "SAVE-1");
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0) << "Ctrl is still down";
}

// A pause of the template's: the key after it comes at least that much
// later, and the program's window answers all the while.
TEST_F(TemplatesTest, APauseDelaysTheNextKeyWhileTheWindowAnswers) {
    program = std::make_unique<Program>(settingsWith("Output={CODE}{DELAY:500}{F5}"));
    ASSERT_TRUE(program->started());
    KeyRecorder form("key_recorder.exe");
    ASSERT_TRUE(form.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "WAIT-1"));
    const auto slowest = program->slowestAnswerUntil([&] { return form.downs().size() == 3; });
    ASSERT_TRUE(slowest) << form.log();
    const std::vector<KeyRecorder::Key> downs = form.downs();  // Ctrl, V, F5
    EXPECT_EQ(downs[2].vk, static_cast<UINT>(VK_F5));
    EXPECT_GE(downs[2].time - downs[1].time, 500u);
    EXPECT_EQ(form.text(), "WAIT-1");
    EXPECT_LT(*slowest, 250u);
}

// A template that cannot be read sends nothing, and 标签6 says which
// setting is wrong; the code is still listed, to be copied by hand.
TEST_F(TemplatesTest, ATemplateThatCannotBeReadTypesNothingAndSaysSo) {
    program = std::make_unique<Program>(settingsWith("Output=IN-{CODE"));
    ASSERT_TRUE(program->started());
    KeyRecorder form("key_recorder.exe");
    ASSERT_TRUE(form.takeFocus());
    ASSERT_TRUE(sendScan(ScanPort, "NEVER-1"));
    ASSERT_TRUE(waitUntil([&] { return status() == chinese(UiString::标签6Output设置有误); })) << status();
    EXPECT_EQ(program->historyOf(1), std::vector<std::wstring>{L"NEVER-1"});
    EXPECT_EQ(form.strokes(), "");
    // The text is longer than the label's place: the label reaches left to
    // show it whole, its right edge where it was.
    const HWND label = program->control(StatusLabel.x, StatusLabel.y);
    RECT r = {};
    GetWindowRect(label, &r);
    MapWindowPoints(nullptr, program->mainWindow(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_LT(r.left, StatusLabel.x);
    EXPECT_EQ(r.right, StatusLabel.x + 56);
}

}  // namespace
