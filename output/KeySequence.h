#pragma once
// The input events of one scan, in the order one SendInput inserts them.
// Free of the platform: the virtual keys are Windows', the scan codes come
// from whoever maps them.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct KeyEvent {
    uint8_t vk;         // 0 for a character
    uint16_t scanCode;  // for a character (unicode), the UTF-16 unit
    bool up = false;
    bool extended = false;  // right-hand Ctrl and Alt, the Windows keys
    bool unicode = false;   // a character, whatever the keyboard layout
    bool operator==(const KeyEvent&) const = default;
};

namespace vk {
inline constexpr uint8_t Tab = 0x09;
inline constexpr uint8_t Shift = 0x10;
inline constexpr uint8_t Enter = 0x0D;
inline constexpr uint8_t Control = 0x11;
inline constexpr uint8_t V = 0x56;
inline constexpr uint8_t LeftWin = 0x5B, RightWin = 0x5C;
inline constexpr uint8_t LeftShift = 0xA0, RightShift = 0xA1;
inline constexpr uint8_t LeftControl = 0xA2, RightControl = 0xA3;
inline constexpr uint8_t LeftAlt = 0xA4, RightAlt = 0xA5;
// Unassigned: tapped between a held Alt or Windows key and its release, so
// that the release opens neither the target's menu bar nor the Start menu.
inline constexpr uint8_t Mask = 0xE8;
}  // namespace vk

// The modifier keys, in the order they are released and pressed again.
inline constexpr uint8_t ModifierKeys[] = {vk::LeftShift,   vk::RightShift, vk::LeftControl, vk::RightControl,
                                           vk::LeftAlt,     vk::RightAlt,   vk::LeftWin,     vk::RightWin};

// One bit per entry of ModifierKeys: the keys the user holds down.
using HeldModifiers = uint32_t;
HeldModifiers modifierBit(uint8_t modifierVk);

using ScanCodeOf = std::function<uint16_t(uint8_t vk)>;

// One thing pressed: a key with the modifiers it needs, a character of its
// own (a UTF-16 unit, or the two of a surrogate pair), or the paste chord.
// A scan is typed stroke by stroke when its keys are paced.
struct KeyStroke {
    enum class Kind { Key, Characters, Paste };
    // As a keyboard layout tells them: Shift 1, Ctrl 2, Alt 4 (both: AltGr).
    static constexpr uint8_t ShiftBit = 1, ControlBit = 2, AltBit = 4;
    Kind kind = Kind::Key;
    uint8_t vk = 0;
    uint8_t modifiers = 0;
    uint16_t scanCode = 0;  // 0: the program's own layout's
    std::u16string units;
    bool operator==(const KeyStroke&) const = default;

    static KeyStroke key(uint8_t key) { return {Kind::Key, key, 0, 0, {}}; }
    static KeyStroke paste() { return {Kind::Paste, 0, 0, 0, {}}; }
};

// The key that makes a character in the target's keyboard layout; none when
// the layout has no key for it.
using LayoutKeyOf = std::function<std::optional<KeyStroke>(char16_t unit)>;

// The code's strokes: with a layout, each character as its key where the
// layout has one, as a character of its own where not; without one, every
// character as itself.  A surrogate pair is one stroke.  Of the control
// characters only CR, Tab and Esc are keys (Enter, Tab, Esc): pressed as a
// layout has the others, with Ctrl, they would be a window's shortcuts.
std::vector<KeyStroke> codeStrokes(std::u16string_view code, const LayoutKeyOf* layout);
// Enter or Tab, as many times as the window asks, after the strokes.
void addKeyStrokes(std::vector<KeyStroke>& strokes, const std::vector<uint8_t>& keys);

// The keys that the events leave down (of a SendInput that inserted only
// these), let go again.
std::vector<KeyEvent> keysLeftDown(std::span<const KeyEvent> inserted);

// The held modifiers released, the strokes, and the held modifiers pressed
// again: what is typed is exact, whatever the user holds.
std::vector<KeyEvent> strokeEvents(HeldModifiers held, std::span<const KeyStroke> strokes,
                                   const ScanCodeOf& scanCodeOf);

// The held modifiers released, the paste chord (Ctrl down, V down, Ctrl up,
// V up), each key of keysAfter pressed and released, and the held modifiers
// pressed again: the scan is typed exactly, whatever the user holds.
std::vector<KeyEvent> pasteSequence(HeldModifiers held, const std::vector<uint8_t>& keysAfter,
                                    const ScanCodeOf& scanCodeOf);

// The same, with each UTF-16 unit of the code typed as a character (down and
// up) in place of the paste chord.
std::vector<KeyEvent> typingSequence(HeldModifiers held, std::u16string_view code,
                                     const std::vector<uint8_t>& keysAfter, const ScanCodeOf& scanCodeOf);
