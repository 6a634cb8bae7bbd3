#pragma once
// Which of the host's addresses to show the user, from its network adapters:
// the addresses a phone could reach, the one on the default route first.
// Free of the platform.
#include <cstdint>
#include <optional>
#include <vector>

#include "../base/Text.h"

struct AdapterView {
    uint32_t interfaceIndex;
    bool up;
    bool loopback;
    std::vector<uint32_t> addresses;  // IPv4, host byte order, in the system's order
};

// The usable addresses (usableAddress: not 0.0.0.0, 127.0.0.0/8 or 169.254.0.0/16) of the
// adapters that are up and not loopback: those of the adapter carrying the
// default route first, then the rest in the system's order; each once, at
// most MaxLocalAddresses.
TextArray usableAddresses(const std::vector<AdapterView>& adapters, std::optional<uint32_t> defaultRouteInterface);
