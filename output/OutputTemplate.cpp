/*
 * Parses an output template into steps and expands those steps into the actions of one scan. Text
 * is copied as it is, with {{ and }} standing for single braces, and each {token} becomes a code,
 * keys, key, delay, date or time step; a template without {CODE} is refused. expandOutput later
 * turns the steps into actions, joining every run of text, code and clock text into one text
 * action. The default template, {CODE}{KEYS}, is the code followed by the window's own keys.
 */
#include "OutputTemplate.h"

#include <algorithm>
#include <array>

#include "../base/TextRules.h"
#include "../encoding/Utf8.h"
#include "KeySequence.h"

namespace {

struct NamedKey {
    std::string_view name;
    uint8_t vk;
};

// The numbers are Windows' virtual keys for the named keys.
constexpr std::array<NamedKey, 15> NamedKeys = {{
    {"ENTER", 0x0D}, {"TAB", 0x09},  {"ESC", 0x1B},   {"SPACE", 0x20}, {"BS", 0x08},
    {"DEL", 0x2E},   {"INS", 0x2D},  {"HOME", 0x24},  {"END", 0x23},   {"PGUP", 0x21},
    {"PGDN", 0x22},  {"UP", 0x26},   {"DOWN", 0x28},  {"LEFT", 0x25},  {"RIGHT", 0x27},
}};

std::optional<uint8_t> keyNamed(std::string_view name, bool modified) {
    for (const NamedKey& key : NamedKeys)
        if (matchesWord(name, key.name)) return key.vk;
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        const auto number = decimal(name.substr(1), 2);
        // F1 maps to 0x70 and F24 to 0x87: F5 gives 0x70 + 4 = 0x74.
        if (number && *number >= 1 && *number <= 24) return static_cast<uint8_t>(0x70 + *number - 1);
    }
    // A letter or digit only after a modifier: alone it is text to type.
    if (modified && name.size() == 1) {
        const char c = name[0];
        if (c >= '0' && c <= '9') return static_cast<uint8_t>(c);
        // A letter's virtual key is its upper-case ASCII, so "a" and "A" both give 0x41. A digit's
        // virtual key is the digit itself.
        if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c);
    }
    return std::nullopt;
}

// The picture letters GetDateFormatEx and GetTimeFormatEx know; text in
// single quotes is literal, and so is anything that is not a letter.
bool pictureIsGood(std::string_view picture, std::string_view letters) {
    // An empty picture would format nothing, and a quote left open fails at the end.
    if (picture.empty()) return false;
    bool quoted = false;
    for (const char c : picture) {
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // With "dMyg", "dd/MM/yyyy" passes and "dd.MM 'at' yyyy" passes through its quotes, while
        // "dd/MM/qq" fails on q.
        if (!quoted && letter && letters.find(c) == std::string_view::npos) return false;
    }
    return !quoted;
}

std::variant<TemplateStep, TemplateError> tokenStep(std::string_view token) {
    using Kind = TemplateStep::Kind;
    using Why = TemplateError::Why;
    const std::string written(token);
    // Only DELAY, DATE and TIME take an argument after a colon; any other name before a colon is
    // unknown.
    const std::size_t colon = token.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view name = token.substr(0, colon), argument = token.substr(colon + 1);
        if (matchesWord(name, "DELAY")) {
            const auto ms = decimal(argument, 5);
            if (!ms || *ms > MaxTemplateDelayMs) return TemplateError{Why::BadNumber, written};
            // A delay is one step of the given milliseconds, with count 1.
            return TemplateStep{Kind::Delay, {}, 0, 0, 1, *ms};
        }
        if (matchesWord(name, "DATE") || matchesWord(name, "TIME")) {
            const bool date = matchesWord(name, "DATE");
            if (!pictureIsGood(argument, date ? "dMyg" : "hHmst")) return TemplateError{Why::BadFormat, written};
            return TemplateStep{date ? Kind::Date : Kind::Time, std::string(argument)};
        }
        return TemplateError{Why::UnknownToken, written};
    }
    if (matchesWord(token, "CODE")) return TemplateStep{Kind::Code};
    if (matchesWord(token, "KEYS")) return TemplateStep{Kind::Keys};
    // Modifiers, the key, and a count after a space.
    std::string_view keyPart = token;
    uint32_t count = 1;
    if (const std::size_t space = token.find(' '); space != std::string_view::npos) {
        const auto number = decimal(token.substr(space + 1), 3);
        if (!number || *number < 1 || *number > MaxKeyCount) return TemplateError{Why::BadNumber, written};
        count = *number;
        keyPart = token.substr(0, space);
    }
    uint8_t modifiers = 0;
    for (std::size_t plus; (plus = keyPart.find('+')) != std::string_view::npos;) {
        const std::string_view modifier = keyPart.substr(0, plus);
        if (matchesWord(modifier, "CTRL"))
            modifiers |= KeyStroke::ControlBit;
        else if (matchesWord(modifier, "ALT"))
            modifiers |= KeyStroke::AltBit;
        else if (matchesWord(modifier, "SHIFT"))
            modifiers |= KeyStroke::ShiftBit;
        else
            return TemplateError{Why::UnknownToken, written};
        // A trailing plus, as in "CTRL+", leaves an empty key, which keyNamed rejects.
        keyPart.remove_prefix(plus + 1);
    }
    // Without a modifier, a lone letter or digit is no key, so {A} is an unknown token.
    const std::optional<uint8_t> vk = keyNamed(keyPart, modifiers != 0);
    if (!vk) return TemplateError{Why::UnknownToken, written};
    return TemplateStep{Kind::Key, {}, *vk, modifiers, count};
}

// Text after text is one text: a step, or an action.
template <typename Item, typename View>
void addText(std::vector<Item>& items, View text) {
    if (text.empty()) return;
    if (items.empty() || items.back().kind != Item::Kind::Text) items.emplace_back();  // a text, empty
    items.back().text += text;
}

}  // namespace

ParsedTemplate parseOutputTemplate(std::string_view utf8) {
    using Why = TemplateError::Why;
    std::vector<TemplateStep> steps;
    bool code = false;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t brace = utf8.find_first_of("{}", at);
        addText(steps, utf8.substr(at, brace == std::string_view::npos ? std::string_view::npos : brace - at));
        if (brace == std::string_view::npos) break;
        // A doubled brace is one literal brace: "{{CODE}}" is the text "{CODE}", and that template
        // fails with NoCode.
        if (brace + 1 < utf8.size() && utf8[brace + 1] == utf8[brace]) {  // {{ or }}
            addText(steps, utf8.substr(brace, 1));
            at = brace + 2;
            continue;
        }
        // The error carries the text from the last position up to and including the stray brace.
        if (utf8[brace] == '}') return TemplateError{Why::StrayBrace, std::string(utf8.substr(at, brace + 1 - at))};
        const std::size_t close = utf8.find_first_of("{}", brace + 1);
        // A brace must close before another opens: "{CODE{" reports "{CODE", and at the end it
        // reports the rest.
        if (close == std::string_view::npos || utf8[close] == '{')
            return TemplateError{Why::UnclosedBrace, std::string(utf8.substr(brace, close == std::string_view::npos ? std::string_view::npos : close - brace))};
        auto step = tokenStep(utf8.substr(brace + 1, close - brace - 1));
        if (auto* error = std::get_if<TemplateError>(&step)) return *error;
        code = code || std::get<TemplateStep>(step).kind == TemplateStep::Kind::Code;
        steps.push_back(std::move(std::get<TemplateStep>(step)));
        at = close + 1;
    }
    if (!code) return TemplateError{Why::NoCode, {}};
    return steps;
}

std::vector<OutputAction> expandOutput(const std::vector<TemplateStep>& steps, std::u16string_view code,
                                       const std::vector<uint8_t>& keysAfter, const FormatClock& formatClock) {
    using Kind = TemplateStep::Kind;
    std::vector<OutputAction> actions;
    for (const TemplateStep& step : steps) {
        switch (step.kind) {
        // Steps Text "A", Code and Keys, with code "123" and Enter after, give one text "A123" and
        // then a key 0x0D.
        case Kind::Text: addText(actions, std::u16string_view(utf16FromUtf8(step.text))); break;
        case Kind::Code: addText(actions, code); break;
        case Kind::Date:
        // The clock is asked once for each date or time step, at expansion, so it shows the moment
        // of that scan.
        case Kind::Time: addText(actions, std::u16string_view(formatClock(step.kind, step.text))); break;
        case Kind::Keys:
            // The window's keys are pressed plain, with no modifiers.
            for (const uint8_t vk : keysAfter) actions.push_back({OutputAction::Kind::Key, {}, vk});
            break;
        case Kind::Key:
            for (uint32_t i = 0; i < step.count; ++i)
                actions.push_back({OutputAction::Kind::Key, {}, step.vk, step.modifiers});
            break;
        case Kind::Delay: actions.push_back({OutputAction::Kind::Delay, {}, 0, 0, step.delayMs}); break;
        }
    }
    return actions;
}

bool isDefaultOutput(const std::vector<TemplateStep>& steps) { return steps == defaultOutput(); }

std::vector<TemplateStep> defaultOutput() { return {{TemplateStep::Kind::Code}, {TemplateStep::Kind::Keys}}; }

std::string withGroupSeparators(std::string_view code, const std::optional<std::string>& text) {
    if (!text) return std::string(code);
    std::string result;
    result.reserve(code.size());
    for (const char c : code) {
        // Each group separator byte 0x1D is replaced by the text. An empty text drops the
        // separators, and without a text the code stays as it is.
        if (c == '\x1D')
            result += *text;
        else
            result += c;
    }
    return result;
}
