#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AppState.h"
#include "ScanPorts.h"

// The most Enter or Tab presses that one scan makes.  The repeat count comes
// from a hand-edited file or from the box itself, and a count in the millions
// would hold the window thread for hours; no form needs more than this.
inline constexpr int32_t MaxPressesPerScan = 1000;

// onDataArrived of 服务器1.  The first arrival from an address after its
// suppression window closed is handed to the desktop and listed, and opens
// the window; what the address sends while it is open is dropped.
void handleArrival(AppState& state, ScanControls& controls, ScanRecord& record, ScanOutput& output,
                   std::string_view bytes, const Text& clientAddress);

// The tick of 时钟1: the windows that are due close.  Timers are only as
// exact as the system's tick, so a window due within that much closes too.
inline constexpr int32_t TickSlackMs = 10;
void handleTick(AppState& state, ScanControls& controls);
