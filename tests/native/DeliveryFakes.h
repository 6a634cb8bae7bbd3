#pragma once
// A desktop for the scan path's delivery rules: the clipboard, the keyboard,
// the windows in front and the timers, on a fake clock, and the outcomes as
// text.  Shared by the tests of the queue and of the paste slot.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/KeySequence.h"
#include "output/ScanDelivery.h"
#include "output/TargetCheck.h"

namespace delivery_fakes {

inline std::string nameOf(uint8_t key) {
    static const std::map<uint8_t, std::string> names = {
        {vk::Control, "Ctrl"},   {vk::V, "V"},        {vk::Enter, "Enter"},   {vk::Tab, "Tab"},
        {vk::LeftShift, "LShift"}, {vk::RightShift, "RShift"}, {vk::LeftControl, "LCtrl"},
        {vk::RightControl, "RCtrl"}, {vk::LeftAlt, "LAlt"}, {vk::RightAlt, "RAlt"},
        {vk::LeftWin, "LWin"},   {vk::RightWin, "RWin"}, {vk::Mask, "Mask"}, {0xBD, "Minus"}};
    if (const auto found = names.find(key); found != names.end()) return found->second;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
    return "VK" + std::to_string(key);
}

// A layout of a US keyboard's letters, digits, minus, Enter, Tab and the
// group separator (Ctrl+]), and "@" on AltGr+Q as on a German one; nothing else.
inline std::optional<KeyStroke> fakeLayoutKey(char16_t unit) {
    const auto key = [](uint8_t vk, uint8_t modifiers) {
        return std::optional(KeyStroke{KeyStroke::Kind::Key, vk, modifiers, static_cast<uint16_t>(0x200 + vk), {}});
    };
    if (unit >= u'a' && unit <= u'z') return key(static_cast<uint8_t>(unit - u'a' + 'A'), 0);
    if (unit >= u'A' && unit <= u'Z') return key(static_cast<uint8_t>(unit), KeyStroke::ShiftBit);
    if (unit >= u'0' && unit <= u'9') return key(static_cast<uint8_t>(unit), 0);
    if (unit == u'-') return key(0xBD, 0);
    if (unit == u'\r') return key(vk::Enter, 0);
    if (unit == u'\t') return key(vk::Tab, 0);
    if (unit == 0x1D) return key(0xDD, KeyStroke::ControlBit);
    if (unit == u'@') return key('Q', KeyStroke::ControlBit | KeyStroke::AltBit);
    return std::nullopt;
}

// "Ctrl+ V+ Ctrl- V-": + down, - up, * on an extended key.
inline std::string describe(const std::vector<KeyEvent>& events) {
    std::string text;
    for (const KeyEvent& e : events) {
        if (!text.empty()) text += ' ';
        if (e.unicode)
            text += "U" + std::to_string(e.scanCode) + (e.up ? "-" : "+");
        else
            text += nameOf(e.vk) + (e.extended ? "*" : "") + (e.up ? "-" : "+");
    }
    return text;
}

inline TypingSettings typingOf(OutputMode mode, std::optional<uint32_t> keyDelayMs = std::nullopt,
                               std::vector<Text> typeInto = {}) {
    return {mode, keyDelayMs, std::move(typeInto)};
}

inline uint16_t fakeScanCode(uint8_t key) { return static_cast<uint16_t>(0x100 + key); }
class FakeDesktop final : public DeliveryDesktop, public DeliveryOutcomes {
public:
    uint64_t now = 1000;
    TargetVerdict verdict = TargetVerdict::Typeable;
    uint64_t busyUntil = 0;  // another program holds the clipboard until then
    int busyTries = 0;       // ... or for this many more tries to open it
    bool refuseData = false;
    std::size_t insertLimit = SIZE_MAX;
    std::vector<Text> placed;  // every offer made for a scan, in order
    std::vector<Text> filled;  // scans put behind an offer that stood
    int renewed = 0;
    bool standing = false;       // the renewed offer is on the clipboard, untouched since
    bool ownsClipboard = true;   // no other program has put anything there since
    Text offered;                // what a read of the offer renders
    int takenOff = 0;
    std::vector<std::string> outcomes;
    std::optional<uint64_t> wakeAt;
    bool resumeQueued = false;
    int timersRun = 0;  // how often the timer woke the scan path
    ScanDelivery delivery{*this, *this};

    // The desk: the window in front, the windows that exist, and who opens
    // the clipboard to read it.
    Foreground front{0x100, 42};
    std::set<uintptr_t> windows{0x100, 0x200};
    std::optional<uint32_t> reader = 42;
    uint32_t focusProcess = 0;
    bool placeholder = false;                           // the offer renders nothing now

    uint64_t nowMs() override { return now; }
    Foreground foreground() override { return front; }
    bool windowExists(uintptr_t window) override { return windows.count(window) != 0; }
    TargetVerdict checkTarget(const Foreground&) override { return verdict; }
    std::set<uintptr_t> shell;  // the desktop, the taskbar
    bool partOfShell(uintptr_t window) override { return shell.count(window) != 0; }
    Placement placeOnClipboard(const Text& code, uint32_t, bool offerStands) override {
        if (now < busyUntil) return Placement::Busy;
        if (busyTries > 0) {
            --busyTries;
            return Placement::Busy;
        }
        if (refuseData) return Placement::Failed;
        if (offerStands && standing) {
            filled.push_back(code);
        } else {
            placed.push_back(code);
            standing = false;
            ownsClipboard = true;
        }
        offered = code;
        placeholder = false;
        return Placement::Placed;
    }
    Placement renewOffer() override {
        if (now < busyUntil) return Placement::Busy;
        if (!ownsClipboard) return Placement::Failed;
        ++renewed;
        standing = true;
        return Placement::Placed;
    }
    void takeOffClipboard() override { ++takenOff; }
    bool leavePlaceholder() override {
        if (!ownsClipboard) return false;
        placeholder = true;
        return true;
    }
    std::optional<uint32_t> clipboardReader() override { return reader; }
    uint32_t focusProcessOf(const Foreground&) override { return focusProcess; }
    HeldModifiers heldModifiers() override { return 0; }
    uint16_t scanCodeOf(uint8_t key) override { return key; }
    Text program = "notepad.exe";  // the program of every window
    Text programNameOf(const Foreground&) override { return program; }
    std::optional<KeyStroke> layoutKey(const Foreground&, char16_t unit) override { return fakeLayoutKey(unit); }
    std::u16string utf16Of(const Text& code, uint32_t) override { return std::u16string(code.begin(), code.end()); }
    // The clock's text names the picture it was asked in: "date(yyyy-MM-dd)".
    std::u16string clockText(TemplateStep::Kind kind, std::string_view picture) override {
        const std::string made = kind == TemplateStep::Kind::Date ? "date(" + std::string(picture) + ")"
                                                                  : "time(" + std::string(picture) + ")";
        return std::u16string(made.begin(), made.end());
    }
    std::vector<std::vector<KeyEvent>> sent;
    std::optional<std::size_t> throwAtSend;  // the send, counted from 0, that finds no memory
    std::size_t sendInput(const std::vector<KeyEvent>& events) override {
        if (throwAtSend && sent.size() == *throwAtSend) throw std::bad_alloc();
        sent.push_back(events);
        return std::min(events.size(), insertLimit);
    }
    void wakeAfter(uint32_t ms) override {
        wakeAt = ms ? std::optional<uint64_t>(now + ms) : std::nullopt;
    }
    void wakeSoon() override { resumeQueued = true; }
    void typed(const ScanJob& job) override { outcomes.push_back("typed " + job.code); }
    void notTyped(const ScanJob& job, NotTyped why) override {
        const Text& code = job.code;
        static const char* const reasons[] = {"no target", "elevated", "busy",      "refused data",
                                              "input refused", "never read", "taken", "queue full",
                                              "empty",     "too long", "no memory", "window changed",
                                              "window closed", "broken", "output wrong"};
        outcomes.push_back("not typed " + code + ": " + reasons[static_cast<int>(why)]);
    }
    bool waiting = false;  // some run's scans wait for their window
    void waitingForWindow(bool yes) override { waiting = yes; }

    void deliver(const Text& code) { delivery.deliver({code, {vk::Enter}}); }
    // No scan waits, and none is on its way.
    bool nothingPending() const { return delivery.waiting() == 0 && !delivery.pasteUnread(); }
    // Runs the posted resume and every timer due on the way.
    void advance(uint64_t ms) {
        const uint64_t until = now + ms;
        for (;;) {
            if (resumeQueued) {
                resumeQueued = false;
                delivery.onResume();
            } else if (wakeAt && *wakeAt <= until) {
                now = std::max(now, *wakeAt);
                wakeAt.reset();
                ++timersRun;
                delivery.onTimer();
            } else {
                break;
            }
        }
        now = until;
    }
    // The target pastes: it reads the offer, if the offer answers it.
    // What it got: the code placed last, or nothing.
    std::optional<Text> read() {
        if (!delivery.readerCounts()) return std::nullopt;
        const Text got = placeholder ? Text() : offered;
        placeholder = false;
        delivery.onPasteRead();
        advance(0);
        return got;
    }
    // Another program, or the history, puts a copy on the clipboard.
    void copyElsewhere() {
        ownsClipboard = false;
        standing = false;
        placeholder = false;
        delivery.onClipboardTaken();
    }
};

using Outcomes = std::vector<std::string>;

// What went out, one SendInput each.
inline std::vector<std::string> inputs(const FakeDesktop& desktop) {
    std::vector<std::string> described;
    for (const auto& events : desktop.sent) described.push_back(describe(events));
    return described;
}
}  // namespace delivery_fakes
