/*
 * Turns IPv4 addresses into dotted-decimal text and drops those a phone could not reach. The
 * integer overload splits a host-order value into bytes, most significant first, and passes them
 * to the byte-array form. addressesFromHostList rebuilds each 4-byte entry the same way before
 * filtering it.
 */
#include "AddressText.h"

#include <cstring>
#include <string>

Text ipv4Text(const unsigned char (&address)[4]) {
    return std::to_string(address[0]) + '.' + std::to_string(address[1]) + '.' +
           std::to_string(address[2]) + '.' + std::to_string(address[3]);
}

Text ipv4Text(uint32_t address) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(address >> 24), static_cast<unsigned char>(address >> 16),
                                    static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address)};
    return ipv4Text(bytes);
}

bool usableAddress(uint32_t address) {
    return address != 0 && (address >> 24) != 127 && (address >> 16) != 0xA9FE;
}

Text clientAddressText(const Peer& peer) { return ipv4Text(peer.ip) + ':' + std::to_string(peer.port); }

TextArray addressesFromHostList(const char* const* list) {
    TextArray result;
    // Stops at a null list, at the null entry that ends it, or once ten texts are kept; skipped
    // entries do not count toward the ten.
    for (; list && *list && result.size() < MaxLocalAddresses; ++list) {
        unsigned char address[4];
        std::memcpy(address, *list, sizeof address);
        const uint32_t host = uint32_t(address[0]) << 24 | uint32_t(address[1]) << 16 | uint32_t(address[2]) << 8 | address[3];
        if (usableAddress(host)) result.push_back(ipv4Text(host));
    }
    return result;
}
