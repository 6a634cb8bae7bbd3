/*
 * Finds a path's directory by walking it one character at a time in its code page, and strips
 * leading control characters and spaces from a text.
 */
#include "ConfigRules.h"

Text runDirectoryOf(std::string_view path, const LeadBytes& lead) {
    std::size_t lastBackslash = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); i += characterLength(path, i, lead))
        if (path[i] == '\\') lastBackslash = i;  // a trail byte of 0x5C is skipped with its lead
    if (lastBackslash == std::string_view::npos) return Text(path);
    return Text(path.substr(0, lastBackslash));
}

std::string_view skipLeadingBlanks(std::string_view text) {
    std::size_t i = 0;
    // Byte 0 stops the skip, as does any byte above 32.
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 1 &&
           static_cast<unsigned char>(text[i]) <= 32)
        ++i;
    return text.substr(i);
}
