#include "KeySequence.h"

namespace {

bool isExtended(uint8_t key) {
    return key == vk::RightControl || key == vk::RightAlt || key == vk::LeftWin || key == vk::RightWin;
}

class Sequence {
public:
    explicit Sequence(const ScanCodeOf& scanCodeOf) : scanCodeOf_(scanCodeOf) {}
    void down(uint8_t key) { events.push_back({key, scanCodeOf_(key), false, isExtended(key)}); }
    void up(uint8_t key) { events.push_back({key, scanCodeOf_(key), true, isExtended(key)}); }
    std::vector<KeyEvent> events;

private:
    const ScanCodeOf& scanCodeOf_;
};

bool holdsAltOrWin(HeldModifiers held) {
    return held & (modifierBit(vk::LeftAlt) | modifierBit(vk::RightAlt) | modifierBit(vk::LeftWin) |
                   modifierBit(vk::RightWin));
}

}  // namespace

HeldModifiers modifierBit(uint8_t modifierVk) {
    for (std::size_t i = 0; i < std::size(ModifierKeys); ++i)
        if (ModifierKeys[i] == modifierVk) return HeldModifiers(1) << i;
    return 0;
}

namespace {

// The held modifiers are let go around the scan's own events, and pressed
// again after them.
template <typename Middle>
std::vector<KeyEvent> framed(HeldModifiers held, const std::vector<uint8_t>& keysAfter, const ScanCodeOf& scanCodeOf,
                             Middle middle) {
    Sequence s(scanCodeOf);
    if (holdsAltOrWin(held)) {
        s.down(vk::Mask);
        s.up(vk::Mask);
    }
    for (const uint8_t key : ModifierKeys)
        if (held & modifierBit(key)) s.up(key);
    middle(s);
    for (const uint8_t key : keysAfter) {
        s.down(key);
        s.up(key);
    }
    for (const uint8_t key : ModifierKeys)
        if (held & modifierBit(key)) s.down(key);
    return std::move(s.events);
}

}  // namespace

std::vector<KeyEvent> pasteSequence(HeldModifiers held, const std::vector<uint8_t>& keysAfter,
                                    const ScanCodeOf& scanCodeOf) {
    return framed(held, keysAfter, scanCodeOf, [](Sequence& s) {
        // Released in the order of pressing, as the chord always was.
        s.down(vk::Control);
        s.down(vk::V);
        s.up(vk::Control);
        s.up(vk::V);
    });
}

std::vector<KeyEvent> typingSequence(HeldModifiers held, std::u16string_view code,
                                     const std::vector<uint8_t>& keysAfter, const ScanCodeOf& scanCodeOf) {
    return framed(held, keysAfter, scanCodeOf, [code](Sequence& s) {
        for (const char16_t unit : code) {
            s.events.push_back({0, static_cast<uint16_t>(unit), false, false, true});
            s.events.push_back({0, static_cast<uint16_t>(unit), true, false, true});
        }
    });
}
