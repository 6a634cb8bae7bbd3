#pragma once
// The settings that go beyond the default file: who may send scans, where
// scans are recorded, and whether scans are typed instead of pasted.  Each is
// off while its key is missing, so the default file behaves as it always did.
#include <optional>
#include <string_view>

#include "../base/Text.h"
#include "../net/AllowList.h"

struct ScanOptions {
    // None when the "Allow" value is not valid, and until the settings are
    // read: then nobody may connect.
    std::optional<AllowList> allow;
    Text logName;            // "Log": empty for no log
    bool typeScans = false;  // "Mode=type"
};

// "Mode": "type" in any case, spaces around it allowed.
bool modeTypesScans(std::string_view value);
