/*
 * Turns the readers setting into a list of addresses, one for each distinct comma-separated entry,
 * in the order first seen.
 */
#include "ReaderRules.h"

#include <algorithm>

#include "../base/TextRules.h"

std::vector<ReaderAddress> readersSetting(std::string_view value) {
    std::vector<ReaderAddress> readers;
    while (!value.empty()) {
        // With no comma left, npos becomes the remainder's length, so the last entry needs no
        // trailing comma.
        const std::size_t comma = std::min(value.find(','), value.size());
        const std::string_view entry = trimSpaces(value.substr(0, comma));
        // The cap means that removing past the end of the last entry leaves an empty view, which
        // ends the loop.
        value.remove_prefix(std::min(comma + 1, value.size()));
        if (entry.empty()) continue;
        ReaderAddress reader{std::string(entry), {}, 0};
        const std::size_t colon = entry.rfind(':');
        const std::string_view host = colon == std::string_view::npos ? std::string_view() : entry.substr(0, colon);
        const auto port = colon == std::string_view::npos ? std::nullopt : decimal(entry.substr(colon + 1), 5);
        // A host with a space or tab, or a port outside 1 to 65535, leaves the entry with an empty
        // host and port 0.
        if (!host.empty() && host.find_first_of(" \t") == std::string_view::npos && port && *port >= 1 && *port <= 65535) {
            reader.host = std::string(host);
            reader.port = static_cast<uint16_t>(*port);
        }
        // Duplicates are matched on the trimmed text, so "a:1" and " a:1 " are one entry, and the
        // first one stays.
        const bool again = std::any_of(readers.begin(), readers.end(), [&](const ReaderAddress& r) { return r.text == reader.text; });
        if (!again) readers.push_back(std::move(reader));
    }
    return readers;
}
