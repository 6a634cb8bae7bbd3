#pragma once
// What the program keeps of a scan, and for how many scans.  Any device on
// the network can send without end; none of it may grow the program without
// bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../base/Text.h"
#include "../base/TextRules.h"
#include "../encoding/CodeEncoding.h"

// A code longer than this is no barcode (a QR code holds at most 7,089
// digits): it is not typed, and only its start is listed.
inline constexpr std::size_t MaxCodeBytes = 8192;
inline constexpr std::size_t ListedStartBytes = 64;
inline constexpr std::string_view Utf8CutMark = "\xE2\x80\xA6";  // … in UTF-8

// The most Enter or Tab presses that one scan makes.  The repeat count comes
// from a hand-edited file or from the box itself, and a count in the millions
// would hold the window thread for hours; no form needs more than this.
inline constexpr int32_t MaxPressesPerScan = 1000;

// The history keeps the newest entries.
inline constexpr std::size_t MaxHistoryEntries = 10000;

// The history entry of a code that is too long: its first ListedStartBytes
// at most, cut at a character boundary, followed by "…".  For a code in
// UTF-8 (codePage, as ScanJob has it, or an ANSI code page that is UTF-8)
// that is UTF-8's; for any other, facts tell the lead bytes and the "…" of
// its code page.
Text listedStart(std::string_view code, uint32_t codePage, const CodePageFacts& facts);

// How many of the oldest entries go once a list holds `count`.
inline std::size_t historyExcess(std::size_t count) {
    return count > MaxHistoryEntries ? count - MaxHistoryEntries : 0;
}
