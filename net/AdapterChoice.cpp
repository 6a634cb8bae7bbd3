/*
 * Chooses which addresses to show: adapters that are up and not loopback are taken, the
 * default-route adapter is moved first, and their addresses are filtered and deduplicated by text
 * up to MaxLocalAddresses.
 */
#include "AdapterChoice.h"

#include <algorithm>

#include "AddressText.h"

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
            // The cap is checked before each address, so the list can stop partway through an
            // adapter at exactly MaxLocalAddresses.
            if (result.size() == MaxLocalAddresses) return result;
            const Text text = ipv4Text(address);
            // An address found on two adapters is kept once, at the earlier adapter's position.
            if (usableAddress(address) && std::find(result.begin(), result.end(), text) == result.end())
                result.push_back(text);
        }
    return result;
}
