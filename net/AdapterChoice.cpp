#include "AdapterChoice.h"

#include <algorithm>

#include "AddressText.h"

namespace {

bool usable(uint32_t address) {
    return address != 0 && (address >> 24) != 127 && (address >> 16) != 0xA9FE;
}

Text dotted(uint32_t address) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(address >> 24), static_cast<unsigned char>(address >> 16),
                                    static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address)};
    return ipv4Text(bytes);
}

}  // namespace

TextArray usableAddresses(const std::vector<AdapterView>& adapters, std::optional<uint32_t> defaultRouteInterface) {
    std::vector<const AdapterView*> order;
    for (const AdapterView& adapter : adapters)
        if (adapter.up && !adapter.loopback) order.push_back(&adapter);
    // The default route's adapter moves to the front; the rest keep their order.
    std::stable_partition(order.begin(), order.end(), [&](const AdapterView* adapter) {
        return defaultRouteInterface && adapter->interfaceIndex == *defaultRouteInterface;
    });
    TextArray result;
    for (const AdapterView* adapter : order)
        for (const uint32_t address : adapter->addresses) {
            if (result.size() == MaxLocalAddresses) return result;
            const Text text = dotted(address);
            if (usable(address) && std::find(result.begin(), result.end(), text) == result.end())
                result.push_back(text);
        }
    return result;
}
