#include "AddressText.h"

#include <cstring>
#include <string>

Text ipv4Text(const unsigned char (&address)[4]) {
    return std::to_string(address[0]) + '.' + std::to_string(address[1]) + '.' +
           std::to_string(address[2]) + '.' + std::to_string(address[3]);
}

Text clientAddressText(const Peer& peer) {
    const unsigned char ip[4] = {static_cast<unsigned char>(peer.ip >> 24), static_cast<unsigned char>(peer.ip >> 16),
                                 static_cast<unsigned char>(peer.ip >> 8), static_cast<unsigned char>(peer.ip)};
    return ipv4Text(ip) + ':' + std::to_string(peer.port);
}

TextArray addressesFromHostList(const char* const* list) {
    TextArray result;
    for (; list && *list && result.size() < MaxLocalAddresses; ++list) {
        unsigned char address[4];
        std::memcpy(address, *list, sizeof address);
        result.push_back(ipv4Text(address));
    }
    return result;
}
