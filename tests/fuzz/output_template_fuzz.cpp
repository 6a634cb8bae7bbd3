// The Output setting, any bytes: read or refused, never more steps than it
// has characters, and every template read holds the code.  Expanded for a
// scan, its text runs are whole and never empty.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "output/OutputTemplate.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const ParsedTemplate parsed = parseOutputTemplate(value);
    if (const auto* steps = std::get_if<std::vector<TemplateStep>>(&parsed)) {
        check(steps->size() <= size);
        check(std::any_of(steps->begin(), steps->end(), [](const TemplateStep& s) { return s.kind == TemplateStep::Kind::Code; }));
        for (const TemplateStep& step : *steps) {
            if (step.kind == TemplateStep::Kind::Delay) check(step.delayMs <= MaxTemplateDelayMs);
            if (step.kind == TemplateStep::Kind::Key) check(step.count >= 1 && step.count <= MaxKeyCount && step.vk != 0);
            if (step.kind == TemplateStep::Kind::Text) check(!step.text.empty());
        }
        const std::vector<OutputAction> actions = expandOutput(
            *steps, u"C", {0x0D}, [](TemplateStep::Kind, std::string_view picture) {
                return std::u16string(picture.begin(), picture.end());
            });
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i].kind != OutputAction::Kind::Text) continue;
            check(!actions[i].text.empty());
            check(i + 1 == actions.size() || actions[i + 1].kind != OutputAction::Kind::Text);
        }
    }
    // An unclosed brace at the end is never read.
    check(std::holds_alternative<TemplateError>(parseOutputTemplate(std::string(value) + "{")));
    return 0;
}
