#include <gtest/gtest.h>

#include "net/AdapterChoice.h"

namespace {

// Packs four octets into a host-order 32-bit value with the first octet in the top byte, so
// ip(192, 168, 1, 23) is 0xC0A80117.
constexpr uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

// The first field is what the default route is matched against: the cases pass 12 to put Wifi
// first, and 99, which no adapter carries, to keep the given order.
const AdapterView Loopback{1, true, true, {ip(127, 0, 0, 1)}};
const AdapterView HyperV{7, true, false, {ip(172, 20, 16, 1)}};
const AdapterView Wifi{12, true, false, {ip(192, 168, 1, 23)}};
const AdapterView Vpn{15, true, false, {ip(10, 8, 0, 6)}};
const AdapterView Down{20, false, false, {ip(192, 168, 50, 2)}};
const AdapterView NoDhcpYet{21, true, false, {ip(169, 254, 10, 10), ip(0, 0, 0, 0)}};

TEST(AdapterChoice, TheDefaultRoutesAdapterComesFirstTheRestInTheSystemsOrder) {
    struct Case {
        const char* name;
        std::vector<AdapterView> adapters;
        std::optional<uint32_t> defaultRoute;
        TextArray shown;
    };
    const Case cases[] = {
        {"virtual adapter listed first", {Loopback, HyperV, Wifi}, 12, {"192.168.1.23", "172.20.16.1"}},
        {"default route already first", {Wifi, HyperV, Vpn}, 12, {"192.168.1.23", "172.20.16.1", "10.8.0.6"}},
        {"default route last", {HyperV, Vpn, Wifi}, 12, {"192.168.1.23", "172.20.16.1", "10.8.0.6"}},
        {"default route in the middle", {HyperV, Wifi, Vpn}, 12, {"192.168.1.23", "172.20.16.1", "10.8.0.6"}},
        {"no default route: the system's order", {HyperV, Wifi}, std::nullopt, {"172.20.16.1", "192.168.1.23"}},
        {"default route on an unknown adapter", {HyperV, Wifi}, 99, {"172.20.16.1", "192.168.1.23"}},
        {"down, loopback, link-local and 0.0.0.0 are left out", {Loopback, Down, NoDhcpYet, Wifi}, 20,
         {"192.168.1.23"}},
        {"nothing usable", {Loopback, Down, NoDhcpYet}, std::nullopt, {}},
        {"an adapter with two addresses keeps their order", {HyperV, {12, true, false, {ip(192, 168, 1, 23), ip(192, 168, 2, 5)}}},
         12, {"192.168.1.23", "192.168.2.5", "172.20.16.1"}},
        {"an address on two adapters is shown once", {Wifi, {30, true, false, {ip(192, 168, 1, 23)}}}, 12,
         {"192.168.1.23"}},
    };
    // The whole vector is compared, so both order and count matter, and the case name is streamed
    // so a failure names its row.
    for (const Case& c : cases) EXPECT_EQ(usableAddresses(c.adapters, c.defaultRoute), c.shown) << c.name;
}

TEST(AdapterChoice, AtMostTenAreKept) {
    std::vector<AdapterView> adapters;
    // Fourteen up adapters numbered 100 to 113, each holding 10.0.0.(i+1), so 113 carries the last
    // address, 10.0.0.14.
    for (uint32_t i = 0; i < 14; ++i) adapters.push_back({100 + i, true, false, {ip(10, 0, 0, 1 + i)}});
    const TextArray shown = usableAddresses(adapters, 113);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "10.0.0.14") << "the default route's adapter is kept though it comes last";
    EXPECT_EQ(shown[1], "10.0.0.1");
    EXPECT_EQ(shown.back(), "10.0.0.9");
}

}  // namespace
