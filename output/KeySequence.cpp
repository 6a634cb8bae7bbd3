/*
 * Turns keystrokes into the flat list of key events that one SendInput inserts. codeStrokes splits
 * a code into strokes and addKeyStrokes appends the window's trailing keys. strokeEvents wraps the
 * strokes in the release and re-press of the modifiers the user holds, and pasteSequence and
 * typingSequence build the two usual shapes on top of it. Key events get their scan codes from the
 * ScanCodeOf callback, while character events carry their UTF-16 unit in the scan code's place.
 * keysLeftDown looks back over inserted events for keys they leave down.
 */
#include "KeySequence.h"

namespace {

// The keys of the extended set: the right-hand Ctrl and Alt, the Windows
// keys, and the navigation block beside the letters.
bool isExtended(uint8_t key) {
    // Windows' virtual keys 0x21 to 0x28 are Page Up, Page Down, End, Home and the four arrows, so
    // one range covers them.
    constexpr uint8_t PageUp = 0x21, Down = 0x28, Insert = 0x2D, Delete = 0x2E;
    return key == vk::RightControl || key == vk::RightAlt || key == vk::LeftWin || key == vk::RightWin ||
           (key >= PageUp && key <= Down) || key == Insert || key == Delete;
}

// Collects the events in order and asks the callback for each key's scan code as it is added. It
// keeps only a reference to the callback, so the callback must outlive the sequence.
class Sequence {
public:
    explicit Sequence(const ScanCodeOf& scanCodeOf) : scanCodeOf_(scanCodeOf) {}
    void down(uint8_t key) { events.push_back({key, scanCodeOf_(key), false, isExtended(key)}); }
    void up(uint8_t key) { events.push_back({key, scanCodeOf_(key), true, isExtended(key)}); }
    std::vector<KeyEvent> events;

private:
    const ScanCodeOf& scanCodeOf_;
};

// Only Alt and the Windows keys act on their own release, which is why Shift and Ctrl are left out
// here.
bool holdsAltOrWin(HeldModifiers held) {
    return held & (modifierBit(vk::LeftAlt) | modifierBit(vk::RightAlt) | modifierBit(vk::LeftWin) |
                   modifierBit(vk::RightWin));
}

}  // namespace

// The bit is the key's index in ModifierKeys: LeftAlt, at index 4, gives 16. A key that is not a
// modifier gives 0, which sets no bit.
HeldModifiers modifierBit(uint8_t modifierVk) {
    for (std::size_t i = 0; i < std::size(ModifierKeys); ++i)
        if (ModifierKeys[i] == modifierVk) return HeldModifiers(1) << i;
    return 0;
}

namespace {

// The keys a stroke's modifiers are pressed with: AltGr is the left Ctrl
// and the right Alt, as a physical AltGr key sends them.
std::vector<uint8_t> modifierKeysOf(uint8_t modifiers) {
    std::vector<uint8_t> keys;
    if (modifiers & KeyStroke::ShiftBit) keys.push_back(vk::LeftShift);
    if (modifiers & KeyStroke::ControlBit) keys.push_back(vk::LeftControl);
    // Modifiers 6 (Ctrl and Alt) give LeftControl then RightAlt, while 4 alone gives LeftAlt;
    // Shift, Ctrl, Alt is the order of pressing, and the release runs in reverse.
    if (modifiers & KeyStroke::AltBit) keys.push_back(modifiers & KeyStroke::ControlBit ? vk::RightAlt : vk::LeftAlt);
    return keys;
}

void press(Sequence& s, const KeyStroke& stroke) {
    switch (stroke.kind) {
    case KeyStroke::Kind::Paste:
        // Released in the order of pressing, as the chord always was.
        s.down(vk::Control);
        s.down(vk::V);
        s.up(vk::Control);
        s.up(vk::V);
        return;
    // A character goes down and up with no virtual key, so the keyboard layout plays no part in
    // it.
    case KeyStroke::Kind::Characters:
        for (const char16_t unit : stroke.units) {
            s.events.push_back({0, static_cast<uint16_t>(unit), false, false, true});
            s.events.push_back({0, static_cast<uint16_t>(unit), true, false, true});
        }
        return;
    case KeyStroke::Kind::Key: {
        const std::vector<uint8_t> modifiers = modifierKeysOf(stroke.modifiers);
        for (const uint8_t key : modifiers) s.down(key);
        // A scan code from the layout is sent as it came; without one, Sequence asks the program's
        // own mapping.
        if (stroke.scanCode) {
            s.events.push_back({stroke.vk, stroke.scanCode, false, isExtended(stroke.vk)});
            s.events.push_back({stroke.vk, stroke.scanCode, true, isExtended(stroke.vk)});
        } else {
            s.down(stroke.vk);
            s.up(stroke.vk);
        }
        for (auto key = modifiers.rbegin(); key != modifiers.rend(); ++key) s.up(*key);
        return;
    }
    }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
// Under 0x20, only Tab, CR and Esc pass as keys; the others are sent as characters of their own.
bool isShortcutControl(char16_t unit) { return unit < 0x20 && unit != u'\t' && unit != u'\r' && unit != 0x1B; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::vector<KeyEvent> strokeEvents(HeldModifiers held, std::span<const KeyStroke> strokes,
                                   const ScanCodeOf& scanCodeOf) {
    Sequence s(scanCodeOf);
    // The mask tap comes while Alt or Windows is still down, before their releases below, so those
    // releases follow another key.
    if (holdsAltOrWin(held)) {
        s.down(vk::Mask);
        s.up(vk::Mask);
    }
    for (const uint8_t key : ModifierKeys)
        if (held & modifierBit(key)) s.up(key);
    for (const KeyStroke& stroke : strokes) press(s, stroke);
    for (const uint8_t key : ModifierKeys)
        if (held & modifierBit(key)) s.down(key);
    return std::move(s.events);
}

std::vector<KeyStroke> codeStrokes(std::u16string_view code, const LayoutKeyOf* layout) {
    std::vector<KeyStroke> strokes;
    for (std::size_t at = 0; at < code.size(); ++at) {
        // A high surrogate with its low one after it is one stroke of two units. A lone surrogate
        // falls through as a one-unit character.
        const bool pair = isHighSurrogate(code[at]) && at + 1 < code.size() && isLowSurrogate(code[at + 1]);
        if (!pair && layout && !isShortcutControl(code[at])) {
            // A layout that has no key for the unit leaves it to the character stroke below.
            if (std::optional<KeyStroke> key = (*layout)(code[at])) {
                strokes.push_back(std::move(*key));
                continue;
            }
        }
        strokes.push_back({KeyStroke::Kind::Characters, 0, 0, 0, std::u16string(code.substr(at, pair ? 2 : 1))});
        if (pair) ++at;
    }
    return strokes;
}

// A key counts as let go when any later non-character event has the same virtual key, whether up
// or down. For Ctrl down, V down, Ctrl up, nothing is returned for Ctrl, but V gets an up copied
// from its down, with the same scan code and extended flag.
std::vector<KeyEvent> keysLeftDown(std::span<const KeyEvent> inserted) {
    std::vector<KeyEvent> ups;
    for (std::size_t i = 0; i < inserted.size(); ++i) {
        const KeyEvent& down = inserted[i];
        if (down.up || down.unicode) continue;
        bool released = false;
        for (std::size_t j = i + 1; j < inserted.size() && !released; ++j)
            released = !inserted[j].unicode && inserted[j].vk == down.vk;
        if (released) continue;
        KeyEvent up = down;
        up.up = true;
        ups.push_back(up);
    }
    return ups;
}

void addKeyStrokes(std::vector<KeyStroke>& strokes, const std::vector<uint8_t>& keys) {
    // Each key is pressed plain, with no modifiers and the program's own scan code.
    for (const uint8_t key : keys) strokes.push_back(KeyStroke::key(key));
}

std::vector<KeyEvent> pasteSequence(HeldModifiers held, const std::vector<uint8_t>& keysAfter,
                                    const ScanCodeOf& scanCodeOf) {
    std::vector<KeyStroke> strokes{KeyStroke::paste()};
    addKeyStrokes(strokes, keysAfter);
    return strokeEvents(held, strokes, scanCodeOf);
}

std::vector<KeyEvent> typingSequence(HeldModifiers held, std::u16string_view code,
                                     const std::vector<uint8_t>& keysAfter, const ScanCodeOf& scanCodeOf) {
    // With no layout, every unit is its own character stroke: "A1" is two, whatever the target's
    // keyboard.
    std::vector<KeyStroke> strokes = codeStrokes(code, nullptr);
    addKeyStrokes(strokes, keysAfter);
    return strokeEvents(held, strokes, scanCodeOf);
}
