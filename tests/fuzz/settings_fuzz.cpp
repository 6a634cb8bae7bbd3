// The hand-edited settings beyond the default file: "Allow", "Mode" and
// "Language" take any bytes, and the scan log's fields take any code.
#include <cstdlib>
#include <string>

#include "app/ScanOptions.h"
#include "log/LogRules.h"
#include "net/AllowList.h"
#include "ui/UiTexts.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Reads one CSV field back as a spreadsheet would.
std::string unquote(const std::string& field) {
    if (field.empty() || field.front() != '"') return field;
    std::string text;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        text += field[i];
        if (field[i] == '"') ++i;  // a doubled quote
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view value(reinterpret_cast<const char*>(data), size);

    if (const auto list = AllowList::parse(value)) {
        // A list that parsed lets in the first address it names.
        const std::string_view trimmed = value.substr(std::min(value.find_first_not_of(" ,\t"), value.size()));
        if (!list->everyoneAllowed()) {
            const std::string_view first = trimmed.substr(0, trimmed.find_first_of(" ,\t/"));
            const auto address = parseIpv4(first);
            check(address && list->allows(*address));
        } else {
            check(trimmed.empty());
        }
    }
    outputModeSetting(value);
    for (const ReaderAddress& reader : readersSetting(value)) check(reader.host.empty() == (reader.port == 0));
    if (const auto delay = keyDelaySetting(value)) check(*delay <= MaxKeyDelayMs);
    for (const Text& name : programNamesSetting(value)) check(!name.empty() && name.find(',') == Text::npos);
    // A value that names no language leaves the choice to Windows.
    const bool named = value.find_first_not_of(" \t") != std::string_view::npos;
    for (const uint16_t windows : {uint16_t{0x0804}, uint16_t{0x0409}}) {
        const Language language = languageFor(windows, value);
        if (!named) check(language == (windows == 0x0804 ? Language::Chinese : Language::English));
    }

    // The field holds the code, after an apostrophe where a formula could start.
    const std::string field = csvField(value);
    const std::string back = unquote(field);
    const bool guarded = !value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos;
    check(back == (guarded ? "'" : "") + std::string(value));
    check(field.find_first_of(",\"\r\n") == std::string::npos || (field.front() == '"' && field.back() == '"'));
    return 0;
}
