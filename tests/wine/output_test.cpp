// The clipboard and the scan path's Win32 side, observed in-process.  Typing
// into windows is tested with the real program (tests/e2e): a scan is never
// typed into a window of the process that sends it.
#include <gtest/gtest.h>

#include "encoding/CodePages.h"
#include "encoding/CodeEncoding.h"
#include "output/DesktopOutput.h"
#include "output/DesktopTyping.h"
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
    ASSERT_TRUE(setClipboardText(owner.get(), c.text));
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
    ASSERT_TRUE(setClipboardText(owner.get(), "before"));
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.held());
        EXPECT_FALSE(setClipboardText(owner.get(), "after"));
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
    std::string log;
};

TEST(DesktopTyping, RefusesAWindowOfItsOwnProcessAndLeavesTheClipboardAlone) {
    const WindowHandle owner(CreateWindowExA(0, "STATIC", "owner", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(setClipboardText(owner.get(), "before"));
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

}  // namespace
