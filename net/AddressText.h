#pragma once
// Address texts as the listeners and the address list spell them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../base/Text.h"

inline constexpr std::size_t MaxLocalAddresses = 10;

// Dotted decimal of an IPv4 address given in network byte order, as inet_ntoa spells it.
Text ipv4Text(const unsigned char (&address)[4]);
// The same of an address in host byte order.
Text ipv4Text(uint32_t address);

// Whether a phone could reach the address (host byte order): not 0.0.0.0,
// loopback (127.0.0.0/8) or link-local (169.254.0.0/16).
bool usableAddress(uint32_t address);

// A connected peer, as the listener knows it: formatted only where it is
// shown or logged.
struct Peer {
    uint32_t ip = 0;  // IPv4, in host byte order
    uint16_t port = 0;
    bool operator==(const Peer&) const = default;
};

// ClientAddress: "%s:%d" of the peer's dotted address and its port.
Text clientAddressText(const Peer& peer);

// Walks a null-terminated list of 4-byte addresses (a host entry's
// h_addr_list), keeping the usable ones, at most MaxLocalAddresses texts in
// list order.
TextArray addressesFromHostList(const char* const* list);
