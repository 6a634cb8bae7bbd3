/*
 * Checks the address text helpers. ipv4Text spells four raw bytes, and clientAddressText spells a
 * host-order address with its port. addressesFromHostList reads a null-terminated list of
 * four-byte entries: it stops at the first null, keeps at most ten, and drops what a phone could
 * not reach.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "net/AddressText.h"

namespace {

TEST(AddressText, SpellsAddressesAndClientAddresses) {
    const unsigned char loopback[4] = {127, 0, 0, 1};
    EXPECT_EQ(ipv4Text(loopback), "127.0.0.1");
    // An address of 0xFFFFFFFF with port 65535 gives 15 characters of address, a colon and 5
    // digits: 21 in all.
    EXPECT_EQ(clientAddressText({0xFFFFFFFF, 65535}), "255.255.255.255:65535");
    EXPECT_EQ(clientAddressText({0xFFFFFFFF, 65535}).size(), 21u);  // the longest
    // 0xC0A80105 is read from its top byte down: C0 is 192, A8 is 168, then 1 and 5.
    EXPECT_EQ(clientAddressText({0xC0A80105, 50000}), "192.168.1.5:50000") << "host order, first byte first";
}

TEST(AddressText, TakesAtMostTheFirstTenAddressesInListOrder) {
    std::vector<std::array<char, 4>> entries;
    for (int i = 0; i < 12; ++i) entries.push_back({10, 0, 0, static_cast<char>(i + 1)});
    std::vector<const char*> list;
    for (const auto& e : entries) list.push_back(e.data());
    list.push_back(nullptr);

    const TextArray all = addressesFromHostList(list.data());
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all.front(), "10.0.0.1");
    EXPECT_EQ(all.back(), "10.0.0.10");

    // A null in the third slot ends the list there, so only the first two entries are read.
    list[2] = nullptr;
    EXPECT_EQ(addressesFromHostList(list.data()), (TextArray{"10.0.0.1", "10.0.0.2"}));
    const char* empty[] = {nullptr};
    EXPECT_TRUE(addressesFromHostList(empty).empty());
    // A null list pointer gives nothing, just as a list holding only its end mark does.
    EXPECT_TRUE(addressesFromHostList(nullptr).empty());
}

// The resolver's list, when the adapters' cannot be had, shows what a phone
// could reach or nothing: "无网络" rather than loopback or link-local.
TEST(AddressText, TheResolversListKeepsOnlyUsableAddresses) {
    // The char(...) casts fit octets above 127 into char for these brace initialisers.
    const char loopback[4] = {127, 0, 0, 1}, linkLocal[4] = {char(169), char(254), 3, 4}, none[4] = {0, 0, 0, 0},
               lan[4] = {char(192), char(168), 1, 5};
    struct Case {
        std::vector<const char*> list;
        TextArray shown;
    };
    const Case cases[] = {
        {{loopback, nullptr}, {}},
        {{linkLocal, none, nullptr}, {}},
        {{loopback, lan, linkLocal, nullptr}, {"192.168.1.5"}},
    };
    for (const Case& c : cases) EXPECT_EQ(addressesFromHostList(c.list.data()), c.shown);
}

}  // namespace
