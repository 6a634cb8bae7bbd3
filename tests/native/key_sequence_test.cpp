// The events of one scan and the decision about the window in front.
#include "tests/native/DeliveryFakes.h"

namespace {

using namespace delivery_fakes;

// pasteSequence lets go of each held modifier first, then sends Ctrl+V and the keys after. It then
// presses the held modifiers again in the same order they were released. Extended keys show with a
// star.
TEST(PasteSequence, ReleasesHeldModifiersAroundTodaysEventsAndPressesThemAgain) {
    struct Case {
        const char* name;
        HeldModifiers held;
        std::vector<uint8_t> after;
        std::string events;
    };
    // Each event is written as a key name, with + for press and - for release. Ctrl is let go
    // before V in the chord, and Alt or the Windows key gets a masking press and release before
    // its own release.
    const Case cases[] = {
        {"nothing held, Enter", 0, {vk::Enter}, "Ctrl+ V+ Ctrl- V- Enter+ Enter-"},
        {"nothing held, two Tabs", 0, {vk::Tab, vk::Tab}, "Ctrl+ V+ Ctrl- V- Tab+ Tab- Tab+ Tab-"},
        {"nothing held, no key after", 0, {}, "Ctrl+ V+ Ctrl- V-"},
        {"left Shift", modifierBit(vk::LeftShift), {vk::Enter},
         "LShift- Ctrl+ V+ Ctrl- V- Enter+ Enter- LShift+"},
        {"right Ctrl is extended", modifierBit(vk::RightControl), {vk::Enter},
         "RCtrl*- Ctrl+ V+ Ctrl- V- Enter+ Enter- RCtrl*+"},
        {"Shift and Ctrl", modifierBit(vk::RightShift) | modifierBit(vk::LeftControl), {vk::Tab},
         "RShift- LCtrl- Ctrl+ V+ Ctrl- V- Tab+ Tab- RShift+ LCtrl+"},
        // A lone Alt or Windows key release would open the menu bar or Start.
        {"left Alt is masked", modifierBit(vk::LeftAlt), {vk::Enter},
         "Mask+ Mask- LAlt- Ctrl+ V+ Ctrl- V- Enter+ Enter- LAlt+"},
        {"Windows key is masked", modifierBit(vk::LeftWin), {},
         "Mask+ Mask- LWin*- Ctrl+ V+ Ctrl- V- LWin*+"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(pasteSequence(c.held, c.after, fakeScanCode)), c.events) << c.name;
}

// typingSequence replaces the Ctrl+V chord with one press and release per UTF-16 unit, shown as U
// and the unit's decimal value. A surrogate pair is two units, an empty code leaves only the keys
// after, and a held Alt brings the mask as in pasting.
TEST(TypingSequence, TypesEachUtf16UnitInPlaceOfThePasteChord) {
    struct Case {
        const char* name;
        HeldModifiers held;
        std::u16string code;
        std::vector<uint8_t> after;
        std::string events;
    };
    const Case cases[] = {
        {"digits, Enter", 0, u"12", {vk::Enter}, "U49+ U49- U50+ U50- Enter+ Enter-"},
        {"Chinese and a control character", 0, u"条\x1D", {vk::Tab}, "U26465+ U26465- U29+ U29- Tab+ Tab-"},
        {"a pair of surrogates goes unit by unit", 0, u"\U0001F600", {}, "U55357+ U55357- U56832+ U56832-"},
        {"empty code", 0, u"", {vk::Enter}, "Enter+ Enter-"},
        {"held Shift and Alt", modifierBit(vk::LeftShift) | modifierBit(vk::LeftAlt), u"a", {vk::Enter},
         "Mask+ Mask- LShift- LAlt- U97+ U97- Enter+ Enter- LShift+ LAlt+"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(typingSequence(c.held, c.code, c.after, fakeScanCode)), c.events) << c.name;
}

// A held right Alt is used so the mask and the re-press are checked too.
TEST(PasteSequence, EveryEventCarriesItsKeysScanCode) {
    for (const KeyEvent& e : pasteSequence(modifierBit(vk::RightAlt), {vk::Enter}, fakeScanCode))
        EXPECT_EQ(e.scanCode, fakeScanCode(e.vk)) << nameOf(e.vk);
}

// Mode=keys: each character as the key that makes it in the window's
// layout, with Shift or AltGr as it needs, carrying that layout's scan code;
// what the layout cannot make goes as a character of its own.
TEST(KeyStrokes, ACharacterIsPressedAsTheKeyOfTheLayout) {
    // codeStrokes turns each character into strokes through the layout, and strokeEvents wraps
    // them in the release and re-press of the held modifiers.
    struct Case {
        const char* name;
        HeldModifiers held;
        std::u16string code;
        std::string events;
    };
    const Case cases[] = {
        {"letters, a digit, minus", 0, u"Ab1-x", "LShift+ A+ A- LShift- B+ B- 1+ 1- Minus+ Minus- X+ X-"},
        {"AltGr is the left Ctrl and the right Alt", 0, u"@", "LCtrl+ RAlt*+ Q+ Q- RAlt*- LCtrl-"},
        {"not in the layout", 0, u"\u6761a", "U26465+ U26465- A+ A-"},
        {"a pair of surrogates is one character", 0, u"\U0001F600", "U55357+ U55357- U56832+ U56832-"},
        {"a held Shift is let go around it", modifierBit(vk::LeftShift), u"a", "LShift- A+ A- LShift+"},
        // Ctrl+] would be a shortcut in the window: the group separator goes
        // as a character; CR and Tab are their keys.
        {"control characters", 0, u"a\x1D\tb\r", "A+ A- U29+ U29- Tab+ Tab- B+ B- Enter+ Enter-"},
    };
    const LayoutKeyOf layout = fakeLayoutKey;
    for (const Case& c : cases)
        EXPECT_EQ(describe(strokeEvents(c.held, codeStrokes(c.code, &layout), fakeScanCode)), c.events) << c.name;
    // Keys found in the layout carry the layout's scan code, which is 0x200 plus the key in the
    // fake, while the Shift it adds still takes fakeScanCode.
    for (const KeyEvent& e : strokeEvents(0, codeStrokes(u"Ab", &layout), fakeScanCode))
        EXPECT_EQ(e.scanCode, e.vk == vk::LeftShift ? fakeScanCode(e.vk) : 0x200 + e.vk) << nameOf(e.vk);
}

// A SendInput cut short leaves no key down that it pressed.
TEST(KeysLeftDown, AreTheKeysPressedAndNotLetGo) {
    // keysLeftDown looks at the events a cut-short SendInput did insert. It returns a release for
    // each key pressed there and not yet released, in the order the keys were pressed.
    const LayoutKeyOf layout = fakeLayoutKey;
    const std::vector<KeyEvent> events = strokeEvents(modifierBit(vk::RightControl), codeStrokes(u"A@", &layout), fakeScanCode);
    // RCtrl- LShift+ A+ A- LShift- LCtrl+ RAlt+ Q+ Q- RAlt- LCtrl- RCtrl+
    const struct {
        std::size_t inserted;
        std::string ups;
    } cases[] = {{0, ""}, {2, "LShift-"}, {3, "LShift- A-"}, {5, ""}, {8, "LCtrl- RAlt*- Q-"}, {12, "RCtrl*-"}};
    for (const auto& c : cases)
        EXPECT_EQ(describe(keysLeftDown(std::span(events).first(c.inserted))), c.ups) << c.inserted;
}

// Answers as process 7 and counts integrity queries. operator[] on levels gives nullopt, an
// unknown level, for a process not listed.
class FakeProcesses final : public ProcessQueries {
public:
    Foreground front{0x100, 42};
    std::map<uint32_t, std::optional<uint32_t>> levels{{7, 0x2000}, {42, 0x2000}};
    int integrityQueries = 0;

    uint32_t ownProcessId() override { return 7; }
    std::optional<uint32_t> integrityLevel(uint32_t processId) override {
        ++integrityQueries;
        return levels[processId];
    }
};

TEST(TargetCheck, DecidesByForegroundProcessAndIntegrity) {
    struct Case {
        const char* name;
        Foreground front;
        std::optional<uint32_t> own, target;
        TargetVerdict verdict;
    };
    // The cases show the order of the verdicts: no window first, then a window of process 7
    // itself. After that, Elevated comes only when both levels are known and the target's is
    // higher; equal, lower or unknown levels give Typeable.
    const Case cases[] = {
        {"no window in front", {0, 0}, 0x2000, 0x2000, TargetVerdict::NoTarget},
        {"a window of the program's own", {0x100, 7}, 0x2000, 0x2000, TargetVerdict::OwnWindow},
        {"same level", {0x100, 42}, 0x2000, 0x2000, TargetVerdict::Typeable},
        {"lower level", {0x100, 42}, 0x2000, 0x1000, TargetVerdict::Typeable},
        {"administrator in front", {0x100, 42}, 0x2000, 0x3000, TargetVerdict::Elevated},
        {"system in front", {0x100, 42}, 0x3000, 0x4000, TargetVerdict::Elevated},
        {"target's level unknown: types", {0x100, 42}, 0x2000, std::nullopt, TargetVerdict::Typeable},
        {"own level unknown: types", {0x100, 42}, std::nullopt, 0x3000, TargetVerdict::Typeable},
    };
    for (const Case& c : cases) {
        FakeProcesses processes;
        processes.front = c.front;
        processes.levels = {{7, c.own}, {42, c.target}};
        TargetCheck check(processes);
        EXPECT_EQ(check.check(c.front), c.verdict) << c.name;
    }
}

// The own level is asked once. The target level is asked again when the window or its process
// changes, so a window handle reused by another process is checked anew.
TEST(TargetCheck, AsksOncePerForegroundWindowAndProcess) {
    FakeProcesses processes;
    TargetCheck check(processes);
    check.check(processes.front);
    const int first = processes.integrityQueries;
    EXPECT_EQ(first, 2);  // own level, target level
    check.check(processes.front);
    EXPECT_EQ(processes.integrityQueries, first) << "same window: cached";
    check.check({0x200, 42});
    EXPECT_EQ(processes.integrityQueries, first + 1) << "another window";
    // The new process gets a higher level before the check, so the reused handle shows up as
    // Elevated.
    processes.levels[43] = 0x3000;
    EXPECT_EQ(check.check({0x200, 43}), TargetVerdict::Elevated) << "the handle reused by another process";
    EXPECT_EQ(processes.integrityQueries, first + 2);
}

// The clipboard, the keyboard and the timers of a desktop, on a fake clock.

}  // namespace
