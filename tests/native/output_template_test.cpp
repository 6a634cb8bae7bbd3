// The Output template: what each one sends, and each one refused with its
// reason.
#include <gtest/gtest.h>

#include "output/OutputTemplate.h"

namespace {

using Kind = TemplateStep::Kind;
using Why = TemplateError::Why;

TemplateStep text(std::string t) { return {Kind::Text, std::move(t)}; }
// Fields go in order: kind, empty text, virtual-key code, modifier bits and repeat count, so the
// defaults are one press with no modifier. The cases below fix the bits: Ctrl+S gives 2,
// CTRL+SHIFT gives 3 and ALT gives 4, so Shift is 1, Ctrl 2 and Alt 4.
TemplateStep key(uint8_t vk, uint8_t modifiers = 0, uint32_t count = 1) { return {Kind::Key, {}, vk, modifiers, count}; }
// Code and Keys steps carry only their kind, with no text or key.
const TemplateStep Code{Kind::Code}, Keys{Kind::Keys};

TEST(OutputTemplate, EachTemplateGivesItsSteps) {
    struct Case {
        const char* name;
        std::string output;
        std::vector<TemplateStep> steps;
    };
    // Each case pairs a template with the whole step list expected from it, in order; adjacent
    // literal text must come back as a single Text step.
    const Case cases[] = {
        {"what the program always sent", "{CODE}{KEYS}", {Code, Keys}},
        {"a prefix, a Tab, the date", "IN-{CODE}{TAB}{DATE:yyyy-MM-dd}{KEYS}",
         {text("IN-"), Code, key(0x09), {Kind::Date, "yyyy-MM-dd"}, Keys}},
        {"Ctrl+S and F5, any case", "{code}{ctrl+s}{F5}", {Code, key('S', 2), key(0x74)}},
        {"modifiers together, a count", "{CODE}{CTRL+SHIFT+F5}{TAB 3}{ALT+F4}", {Code, key(0x74, 3), key(0x09, 0, 3), key(0x73, 4)}},
        {"a pause and the time", "{CODE}{DELAY:500}{TIME:HH:mm:ss}", {Code, {Kind::Delay, {}, 0, 0, 1, 500}, {Kind::Time, "HH:mm:ss"}}},
        {"literal braces join the text", "{{{CODE}}}x", {text("{"), Code, text("}x")}},
        {"every named key", "{CODE}{ENTER}{ESC}{SPACE}{BS}{DEL}{INS}{HOME}{END}{PGUP}{PGDN}{UP}{DOWN}{LEFT}{RIGHT}{F24}",
         {Code, key(0x0D), key(0x1B), key(0x20), key(0x08), key(0x2E), key(0x2D), key(0x24), key(0x23), key(0x21),
          key(0x22), key(0x26), key(0x28), key(0x25), key(0x27), key(0x87)}},
        {"a date picture with quoted text", "{CODE}{DATE:'day' dd}", {Code, {Kind::Date, "'day' dd"}}},
    };
    // The ASSERT ends the test if parsing failed, before std::get could throw on the wrong
    // alternative.
    for (const Case& c : cases) {
        const ParsedTemplate parsed = parseOutputTemplate(c.output);
        ASSERT_TRUE(std::holds_alternative<std::vector<TemplateStep>>(parsed)) << c.name;
        EXPECT_EQ(std::get<std::vector<TemplateStep>>(parsed), c.steps) << c.name;
    }
}

TEST(OutputTemplate, ATemplateThatCannotBeReadIsRefusedWithItsReason) {
    struct Case {
        std::string output;
        TemplateError error;
    };
    // The reported text is the offending token without its braces, except that UnclosedBrace keeps
    // its opening brace and StrayBrace is the brace alone. NoCode, for a template lacking {CODE},
    // carries empty text.
    const Case cases[] = {
        {"{CODE}{NEWLINE}", {Why::UnknownToken, "NEWLINE"}},
        {"{CODE}{S}", {Why::UnknownToken, "S"}},  // a letter alone is no key
        {"{CODE}{CTRL+WIN+S}", {Why::UnknownToken, "CTRL+WIN+S"}},
        {"{CODE}{F25}", {Why::UnknownToken, "F25"}},
        {"{CODE}{TAB", {Why::UnclosedBrace, "{TAB"}},
        {"{CODE{TAB}", {Why::UnclosedBrace, "{CODE"}},
        {"{CODE}}", {Why::StrayBrace, "}"}},
        {"{CODE}{DATE:yyyy-QQ}", {Why::BadFormat, "DATE:yyyy-QQ"}},
        {"{CODE}{TIME:}", {Why::BadFormat, "TIME:"}},
        {"{CODE}{DATE:'open}", {Why::BadFormat, "DATE:'open"}},
        {"{CODE}{DELAY:10001}", {Why::BadNumber, "DELAY:10001"}},
        {"{CODE}{DELAY:-5}", {Why::BadNumber, "DELAY:-5"}},
        {"{CODE}{TAB 0}", {Why::BadNumber, "TAB 0"}},
        {"{CODE}{COLOR:red}", {Why::UnknownToken, "COLOR:red"}},
        {"IN-{KEYS}", {Why::NoCode, ""}},
        {"", {Why::NoCode, ""}},
    };
    for (const Case& c : cases) {
        const ParsedTemplate parsed = parseOutputTemplate(c.output);
        ASSERT_TRUE(std::holds_alternative<TemplateError>(parsed)) << c.output;
        EXPECT_EQ(std::get<TemplateError>(parsed), c.error) << c.output;
    }
}

// One scan's template, expanded: text runs joined, keys repeated, the
// window's own keys where {KEYS} stands, and the clock's texts.
TEST(OutputTemplate, ExpandsIntoTextKeysAndPauses) {
    using Action = OutputAction;
    // This template is known to parse, so the step list is taken from the variant directly.
    const auto steps = std::get<std::vector<TemplateStep>>(
        parseOutputTemplate("IN-{CODE}{TAB 2}{DATE:yyyy-MM-dd} {TIME:HH}{DELAY:500}{CTRL+S}{KEYS}"));
    // The fake clock wraps the picture in D[...] or T[...], so the expected text shows which kind
    // and which picture reached it without depending on the real time.
    const FormatClock clock = [](TemplateStep::Kind kind, std::string_view picture) {
        return (kind == TemplateStep::Kind::Date ? u"D[" : u"T[") + std::u16string(picture.begin(), picture.end()) + u"]";
    };
    // "IN-" joins the code into one Text, and {TAB 2} becomes two separate Tab presses. Date,
    // literal space and time merge into one Text, and {KEYS} becomes the two Enter codes passed in
    // below.
    const std::vector<Action> expected = {
        {Action::Kind::Text, u"IN-\u8d27A"},
        {Action::Kind::Key, {}, 0x09},
        {Action::Kind::Key, {}, 0x09},
        {Action::Kind::Text, u"D[yyyy-MM-dd] T[HH]"},
        {Action::Kind::Delay, {}, 0, 0, 500},
        {Action::Kind::Key, {}, 'S', 2},
        {Action::Kind::Key, {}, 0x0D},
        {Action::Kind::Key, {}, 0x0D},
    };
    EXPECT_EQ(expandOutput(steps, u"\u8d27A", {0x0D, 0x0D}, clock), expected);
    // The default template is recognised as such, and any other step list is not.
    EXPECT_TRUE(isDefaultOutput(defaultOutput()));
    EXPECT_FALSE(isDefaultOutput(steps));
}

TEST(GroupSeparators, BecomeTheGivenTextOrStay) {
    // The literal is split after \x1D so the hex escape stops there and does not also take the hex
    // digits "10" that follow it.
    const std::string gs1 = "0104012345678901\x1D" "10ABC\x1D";
    EXPECT_EQ(withGroupSeparators(gs1, std::string("|")), "0104012345678901|10ABC|");
    // An empty replacement removes each separator, while nullopt leaves the string unchanged.
    EXPECT_EQ(withGroupSeparators(gs1, std::string()), "010401234567890110ABC");
    EXPECT_EQ(withGroupSeparators(gs1, std::nullopt), gs1);
}

}  // namespace
