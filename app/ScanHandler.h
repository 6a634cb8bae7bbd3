#pragma once
#include <string_view>

#include "AppState.h"
#include "ScanPorts.h"

// onDataArrived of 服务器1.  The first arrival from an address after its
// suppression window closed is handed to the desktop and listed, and opens
// the window; what the address sends while it is open is dropped.  What
// cannot be held fails that scan alone, and is reported by its ticket.
void handleArrival(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                   std::string_view bytes, const Peer& client);

// One line of a connection that sends codes one per line ("Frame=line").
// Within the suppression period only the same code again is dropped.  A
// line that the framer cut for being too long is listed and not typed.
void handleLine(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                std::string_view line, bool tooLong, const Peer& client);
