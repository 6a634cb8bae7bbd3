#pragma once
#include <cstdint>

#include "../base/Text.h"
#include "ScanOptions.h"
#include "Suppression.h"

// The program's one state record; the entry point owns the only instance.
struct AppState {
    SuppressionWindows suppression;  // one window per sending address
    TextArray localAddresses;        // the host's IPv4 addresses, found at start-up
    ScanOptions options;       // read at start-up
};
