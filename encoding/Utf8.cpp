/*
 * Decodes UTF-8 one sequence at a time through sequenceAt, which the checker and the UTF-16
 * converter share, so both agree on what is ill-formed. Each ill-formed start is consumed whole
 * and stands for one replacement character; the other direction pairs surrogates itself.
 */
#include "Utf8.h"

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed sequence at `at`, or of its ill-formed
// start (at least 1) when `valid` comes back false.
std::size_t sequenceAt(std::string_view bytes, std::size_t at, char32_t& point, bool& valid) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    valid = false;
    if (lead < 0x80) {
        point = lead;
        valid = true;
        return 1;
    }
    std::size_t length = 0;
    // E0 A0 80 is U+0800, the first three-byte point; E0 9F BF would be an overlong U+07FF and is
    // refused by the raised low bound 0xA0.
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range, which rules out overlong forms
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        // A stray continuation byte, 0xC0, 0xC1 (only overlong forms) or 0xF5 and above: one
        // ill-formed byte.
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Returns the bytes taken so far: for E2 82 then "A", 2 comes back, the replacement covers
        // E2 82, and "A" is read next.
        if (at + i >= bytes.size()) return i;
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        if (i == 1 ? (byte < low || byte > high) : !isContinuation(byte)) return i;
        point = (point << 6) | (byte & 0x3F);
    }
    valid = true;
    return length;
}

void appendUtf16(std::u16string& text, char32_t point) {
    if (point < 0x10000) {
        text += static_cast<char16_t>(point);
        return;
    }
    // U+1F600 less 0x10000 is 0xF600: high 0xD800 + 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
    point -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (point >> 10));
    text += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
}

void appendUtf8(Text& text, char32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

std::string_view utf8Start(std::string_view bytes, std::size_t most) {
    if (bytes.size() <= most) return bytes;
    std::size_t end = most;
    // Back to the lead byte of the sequence that the cut would split.
    for (int back = 0; back < 3 && end > 0 && isContinuation(static_cast<unsigned char>(bytes[end])); ++back) --end;
    // Still on a continuation byte: the text is not well-formed there, and the cut stays where
    // asked.
    if (isContinuation(static_cast<unsigned char>(bytes[end]))) end = most;  // no sequence: cut where asked
    return bytes.substr(0, end);
}

bool isUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t point = 0;
        bool valid = false;
        at += sequenceAt(bytes, at, point, valid);
        if (!valid) return false;
    }
    return true;
}

std::u16string utf16FromUtf8(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t point = 0;
        bool valid = false;
        at += sequenceAt(bytes, at, point, valid);
        appendUtf16(text, valid ? point : ReplacementCharacter);
    }
    return text;
}

Text utf8FromUtf16(std::u16string_view text) {
    Text bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t point = text[at];
        if (point >= 0xD800 && point <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
            text[at + 1] <= 0xDFFF) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            point = 0x10000 + ((point - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            ++at;
        } else if (point >= 0xD800 && point <= 0xDFFF) {
            point = ReplacementCharacter;
        }
        appendUtf8(bytes, point);
    }
    return bytes;
}
