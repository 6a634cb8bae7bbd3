#pragma once
// The settings that go beyond the default file: who may send scans, where
// scans are recorded, and how scans are typed.  Each is
// off while its key is missing, so the default file behaves as it always did.
#include <optional>
#include <string_view>

#include "../base/Text.h"
#include "../base/TextRules.h"
#include "../encoding/CodeEncoding.h"
#include "../net/AllowList.h"
#include "../output/TypingRules.h"
#include "../readers/ReaderRules.h"

struct ScanOptions {
    // None when the "Allow" value is not valid, and until the settings are
    // read: then nobody may connect.
    std::optional<AllowList> allow;
    WidePath logName;        // "Log": empty for no log
    uint16_t httpPort = 0;   // "HttpPort": 0 for no HTTP listener
    std::vector<ReaderAddress> readers;  // "Connect": readers the program connects to
    TypingSettings typing;   // "Mode", "KeyDelay", "TypeInto", "Output"
    // "GS": what a group separator (0x1D) in a code becomes, in UTF-8 and
    // in the code page of codes not in UTF-8; none: it stays as it came.
    std::optional<Text> groupSeparator;
    Text groupSeparatorInCodePage;
    bool frameLines = false; // "Frame=line" or "Frame=stx": codes framed on a kept connection
    bool frameStx = false;   // "Frame=stx": ... between STX and ETX
    CodeEncoding encoding;   // "Encoding"
    // Encoding's code page as the system knows it: a long code is cut
    // between its characters, and "…" follows in that code page.
    CodePageFacts codePage;
};

// "HttpPort": a port number, 1 to 65535, other than 1223 and 1224; 0 for
// any other value.
uint16_t httpPortSetting(std::string_view value);
// "Frame": "line" in any case, spaces around it allowed.
bool frameIsLines(std::string_view value);
// "Frame": "stx" in any case, spaces around it allowed.
bool frameIsStx(std::string_view value);

// Whether the settings file's text mentions an allow-list: "allow" in any
// case, then optional spaces and "=" (or the full-width ＝, in GBK or in
// UTF-8, as the file was saved), anywhere in a
// line (a comment, a key joined to the line before, another section's); or
// "allow" in a line's key, before its first "=" (AllowIP=, a misspelt key).
bool mentionsAllow(std::string_view fileText);

// The "Allow" setting: the value of the key in [data] when it is there
// (blank: everyone); when it is not but the file mentions one, nobody, since
// the user meant to keep strangers out; otherwise everyone.  A key given
// more than once (keys: how often) is not a list anyone can be sure of:
// nobody, whatever the values.
std::optional<AllowList> allowSetting(const std::optional<Text>& keyValue, bool mentioned, std::size_t keys);
