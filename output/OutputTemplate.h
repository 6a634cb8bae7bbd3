#pragma once
// "Output": what a scan sends, as a template.  Literal text stands as it is;
// tokens in braces are the code, the window's own Enter or Tab, keys with
// their modifiers, a pause, and the date and time.  The template is read
// once, and one that cannot be read is refused with its reason: a scan is
// never sent in some other shape.  "GS": what a group separator becomes.
// Free of the platform.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct TemplateStep {
    enum class Kind {
        Text,   // literal text, UTF-8
        Code,   // {CODE}
        Keys,   // {KEYS}: Enter or Tab as many times as the window says
        Key,    // {TAB}, {CTRL+S}, {F5 2}
        Delay,  // {DELAY:500}
        Date,   // {DATE:yyyy-MM-dd}: text is the picture
        Time,   // {TIME:HH:mm:ss}
    };
    Kind kind = Kind::Text;
    std::string text{};
    uint8_t vk = 0;
    uint8_t modifiers = 0;  // KeyStroke's bits: Shift 1, Ctrl 2, Alt 4
    uint32_t count = 1;     // Key: how many presses
    uint32_t delayMs = 0;
    bool operator==(const TemplateStep&) const = default;
};

struct TemplateError {
    enum class Why { UnknownToken, UnclosedBrace, StrayBrace, BadFormat, BadNumber, NoCode };
    Why why;
    std::string token;  // the token, or the text around the brace, as written
    bool operator==(const TemplateError&) const = default;
};

inline constexpr uint32_t MaxTemplateDelayMs = 10000;
inline constexpr uint32_t MaxKeyCount = 100;

using ParsedTemplate = std::variant<std::vector<TemplateStep>, TemplateError>;
// The template's steps in order, neighbouring text joined; or why it
// cannot be read.  Names of tokens and keys in any case.
ParsedTemplate parseOutputTemplate(std::string_view utf8);
// Without an "Output" key: the code, then the window's keys, as always.
std::vector<TemplateStep> defaultOutput();

// One scan's output as it is sent, in order: text (pasted or typed as the
// scan's mode says), keys pressed with SendInput, and pauses.
struct OutputAction {
    enum class Kind { Text, Key, Delay };
    Kind kind = Kind::Text;
    std::u16string text{};
    uint8_t vk = 0;
    uint8_t modifiers = 0;
    uint32_t delayMs = 0;
    bool operator==(const OutputAction&) const = default;
};

// The clock's texts for {DATE:...} and {TIME:...}, as the system formats
// them: kind is Date or Time.
using FormatClock = std::function<std::u16string(TemplateStep::Kind kind, std::string_view picture)>;

// A template's steps for one scan: neighbouring text (literal, the code,
// the date and time) is one text; a key with a count is that many keys;
// {KEYS} is the window's Enter or Tab presses.  Literal text is UTF-8.
std::vector<OutputAction> expandOutput(const std::vector<TemplateStep>& steps, std::u16string_view code,
                                       const std::vector<uint8_t>& keysAfter, const FormatClock& formatClock);
// Whether the steps are the default's: the program sends as it always did.
bool isDefaultOutput(const std::vector<TemplateStep>& steps);

// The code with each group separator (0x1D) as `text` ("GS="); without the
// key, the code as it is.
std::string withGroupSeparators(std::string_view code, const std::optional<std::string>& text);
