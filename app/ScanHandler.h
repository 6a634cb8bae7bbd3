#pragma once
#include <memory>
#include <string_view>

#include "AppState.h"
#include "LineFramer.h"
#include "ScanPorts.h"

// onDataArrived of 服务器1.  The first arrival from an address after its
// suppression window closed is handed to the desktop and listed, and opens
// the window; what the address sends while it is open is dropped.  What
// cannot be held fails that scan alone, and is reported by its ticket.
// broken: the pieces of a connection that broke before they were whole,
// listed and told, never typed.
void handleArrival(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                   std::string_view bytes, const Peer& client, bool broken = false);

// The code of a request sent over HTTP, in UTF-8 whatever "Encoding" says,
// as a line is: within the suppression period only the same code again is
// dropped.  Each request is a scan of its own, of no run.
void handleRequestCode(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                       std::string_view code, const Peer& client);

// One line of a connection that sends codes one per line ("Frame=line"),
// a code of the given run.  Within the suppression period only the same
// code again is dropped.  A line that the framer cut for being too long is
// listed and not typed, and so is the broken end of a connection.
void handleLine(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                const LineFramer::Line& line, const Peer& client, const std::shared_ptr<ScanRun>& run);
