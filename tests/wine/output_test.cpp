// The clipboard and the scan path's Win32 side, observed in-process.  Typing
// into windows is tested with the real program (tests/e2e): a scan is never
// typed into a window of the process that sends it.
#include <gtest/gtest.h>

#include "encoding/CodePages.h"
#include "encoding/CodeEncoding.h"
#include "encoding/Utf8.h"
#include "output/DesktopOutput.h"
#include "output/DesktopTyping.h"
#include "output/TargetKeyboard.h"
#include "tests/support/WineTestSupport.h"

namespace {

std::size_t clipboardBlockSize(UINT format) {
    std::size_t size = 0;
    if (OpenClipboard(nullptr)) {
        if (const HANDLE data = GetClipboardData(format)) size = GlobalSize(data);
        CloseClipboard();
    }
    return size;
}

struct ClipboardCase {
    const char* name;
    std::string text;
    std::wstring unicode;  // what the ANSI code page (936) makes of it
};
void PrintTo(const ClipboardCase& c, std::ostream* out) { *out << c.name; }

class ClipboardText : public testing::TestWithParam<ClipboardCase> {
protected:
    WindowHandle owner{CreateWindowExA(0, "STATIC", "owner", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)};
};

TEST_P(ClipboardText, HoldsTheBytesUnchangedAndTheirUnicodeForm) {
    const ClipboardCase& c = GetParam();
    EXPECT_EQ(utf16Of(c.text, AnsiCodePage), c.unicode);
    ASSERT_TRUE(setClipboardCode(owner.get(), c.text, AnsiCodePage));
    bool available = false;
    EXPECT_EQ(clipboardText(&available), c.text);
    EXPECT_TRUE(available);
    EXPECT_EQ(clipboardBlockSize(CF_TEXT), c.text.size() + 1);
    EXPECT_TRUE(clipboardUnicodeText() == c.unicode);
    // The user's own copy: no marker that keeps it out of the history.
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormatA("ExcludeClipboardContentFromMonitorProcessing")));
}

INSTANTIATE_TEST_SUITE_P(Table, ClipboardText, testing::Values(
    ClipboardCase{"empty", "", L""},
    ClipboardCase{"digits", "6901234567892", L"6901234567892"},
    ClipboardCase{"double_byte", "条码\xA3\xB1\x95\x5C", L"\x6761\x7801\xFF11\x661E"},
    ClipboardCase{"control_characters", "\x1D" "01\x04", L"\x1D" L"01\x04"},
    ClipboardCase{"long", std::string(100000, 'x'), std::wstring(100000, L'x')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipboardHeldElsewhere, GivesFalseAndKeepsTheOldContent) {
    const WindowHandle owner(CreateWindowExA(0, "STATIC", "owner", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(setClipboardCode(owner.get(), "before", AnsiCodePage));
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.held());
        EXPECT_FALSE(setClipboardCode(owner.get(), "after", AnsiCodePage));
    }
    EXPECT_EQ(clipboardText(), "before");
}

// The outcomes, as the main window would show them.
class Outcomes final : public DeliveryOutcomes {
public:
    void typed(const ScanJob& job) override { log += "typed " + job.code + ";"; }
    void notTyped(const ScanJob& job, NotTyped why) override {
        const Text& code = job.code;
        log += "not typed " + code + " " + std::to_string(static_cast<int>(why)) + ";";
    }
    void waitingForWindow(bool) override {}
    std::string log;
};

TEST(DesktopTyping, RefusesAWindowOfItsOwnProcessAndLeavesTheClipboardAlone) {
    const WindowHandle owner(CreateWindowExA(0, "STATIC", "owner", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(setClipboardCode(owner.get(), "before", AnsiCodePage));
    FocusedEdit own;
    ASSERT_TRUE(own.takeFocus());
    Outcomes outcomes;
    DesktopTyping typing(owner.get(), outcomes);
    typing.output().deliver({"6901234567892", {0x0D}});
    EXPECT_EQ(outcomes.log, "not typed 6901234567892 " + std::to_string(static_cast<int>(NotTyped::NoTarget)) + ";");
    pumpMessages();
    EXPECT_EQ(own.text(), "");
    EXPECT_EQ(clipboardText(), "before");
}

// Presses Caps Lock, as the user does, and waits until this thread sees it.
bool pressCapsLock(bool on) {
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
        key.type = INPUT_KEYBOARD;
        key.ki.wVk = VK_CAPITAL;
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    if (((GetKeyState(VK_CAPITAL) & 1) != 0) == on) return true;
    SendInput(2, keys, sizeof(INPUT));
    return waitUntil([&] {
        pumpMessages();
        return ((GetKeyState(VK_CAPITAL) & 1) != 0) == on;
    }, 2000);
}

// The key of a character on the window's layout, with Shift the way that
// really makes it: with Caps Lock on, Shift makes a small letter.
TEST(TargetKeyboard, TheKeyOfACharacterFollowsCapsLock) {
    FocusedEdit window;
    ASSERT_TRUE(window.takeFocus());
    const auto modifiersOf = [&](char16_t unit) -> int {
        const std::optional<KeyStroke> key = layoutKeyOf(window.edit(), unit);
        return key ? key->modifiers : -1;
    };
    EXPECT_EQ(modifiersOf(u'A'), KeyStroke::ShiftBit);
    EXPECT_EQ(modifiersOf(u'a'), 0);
    EXPECT_EQ(modifiersOf(u'1'), 0);
    EXPECT_EQ(modifiersOf(u'\x6761'), -1) << "no key makes it";
    EXPECT_EQ(layoutKeyOf(window.edit(), u'a')->scanCode, MapVirtualKeyW('A', MAPVK_VK_TO_VSC));
    if (!pressCapsLock(true)) GTEST_SKIP() << "Caps Lock cannot be pressed here";
    EXPECT_EQ(modifiersOf(u'A'), 0);
    EXPECT_EQ(modifiersOf(u'a'), KeyStroke::ShiftBit);
    EXPECT_EQ(modifiersOf(u'1'), 0);
    EXPECT_TRUE(pressCapsLock(false));
}

}  // namespace

namespace {

std::wstring wideOf(const char8_t* text) {
    const std::u16string wide = utf16FromUtf8(utf8Bytes(text));
    return std::wstring(wide.begin(), wide.end());
}

}  // namespace

// Each code page that the Encoding key may name, read by the system; an
// invalid sequence is marked, never cut, and a code page the system lacks
// reads as the ANSI one.
TEST(CodePages, DecodeEveryCodePageTheSettingMayName) {
    const struct {
        std::string bytes;
        uint32_t codePage;
        std::wstring expected;
    } cases[] = {
        {"\xBB\xF5\xBA\xC5-123", 936, wideOf(u8"货号-123")},
        {"\xB3\x66\xB8\xB9", 950, wideOf(u8"貨號")},
        {"\xBB\xF5\xBA\xC5", 54936, wideOf(u8"货号")},
        {"\xE8\xB4\xA7\xF0\x9F\x98\x80", 65001, wideOf(u8"货😀")},
        {"\xE8\xB4", 65001, wideOf(u8"\uFFFD")},
        {"\xBB\xF5\xBA\xC5", AnsiCodePage, wideOf(u8"货号")},  // the tests run on 936
        {"\xBB\xF5\xBA\xC5", 4, wideOf(u8"货号")},             // no such code page
    };
    for (const auto& c : cases) EXPECT_EQ(utf16Of(c.bytes, c.codePage), c.expected) << c.codePage;
    EXPECT_EQ(utf16Of("\xBB", 936).size(), 1u) << "a lead byte alone is one character, not nothing";
    EXPECT_EQ(ansiOf(wideOf(u8"货号-코드")), "货号-??");
}

// What a long code's listed start is cut by: the code page's lead bytes and
// its "…", as Windows has them; GB18030 names no lead bytes, UTF-8 has none.
TEST(CodePages, TheLeadBytesAndEllipsisOfEachCodePage) {
    const LeadBytes doubleByte = LeadBytes::range(0x81, 0xFE);
    const struct {
        uint32_t codePage;
        LeadBytes lead;
        std::string ellipsis;
    } cases[] = {
        {936, doubleByte, "\xA1\xAD"},   {AnsiCodePage, doubleByte, "\xA1\xAD"},  // the tests run on 936
        {950, doubleByte, "\xA1\x4B"},   {54936, doubleByte, "\xA1\xAD"},
        {1252, LeadBytes(), "\x85"},     {65001, LeadBytes(), "\xE2\x80\xA6"},
        {437, LeadBytes(), "..."},       // no "…" in it
    };
    for (const auto& c : cases) {
        const CodePageFacts facts = codePageFactsOf(c.codePage);
        EXPECT_EQ(facts.lead, c.lead) << c.codePage;
        EXPECT_EQ(facts.ellipsis, c.ellipsis) << c.codePage;
        EXPECT_EQ(facts.utf8, c.codePage == 65001) << c.codePage;
        // Wine reads 54936 but does not count it as valid: there it is 936.
        EXPECT_EQ(facts.fourByteSequences, c.codePage == 54936 && IsValidCodePage(54936)) << c.codePage;
    }
}

// What goes on the clipboard for a code in another code page: its text
// exactly as Unicode, and as near as the ANSI code page comes.
TEST(CodePages, TheClipboardHoldsACodeOfAnotherCodePageInBothForms) {
    const WindowHandle owner{CreateWindowExA(0, "STATIC", "owner", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)};
    const std::wstring code = wideOf(u8"货号-코드");
    const std::string utf8(utf8Bytes(u8"货号-코드"));
    ASSERT_TRUE(setClipboardCode(owner.get(), utf8, Utf8CodePage));
    EXPECT_EQ(clipboardUnicodeText(), code);
    EXPECT_EQ(clipboardText(), "货号-??");
    auto [ansi, unicode] = textBlocks(utf8, Utf8CodePage);
    ASSERT_TRUE(unicode && ansi);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(unicode.get()))), code);
    GlobalUnlock(unicode.get());
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(ansi.get()))), "货号-??");
    GlobalUnlock(ansi.get());
}
