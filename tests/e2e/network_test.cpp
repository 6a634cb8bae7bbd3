// The address the window shows follows the network while the program runs.
// Run by scripts/lib/network-change-test in a network namespace of its own,
// which changes the interfaces when the test asks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/ProgramDriver.h"

namespace {

constexpr POINT AddressLabel = {80, 16};

// Asks the script for a change of the network and waits until it is made.
bool change(const std::string& steps, const std::string& request, const std::string& answer) {
    writeFile(steps + "\\" + request, "");
    return waitUntil([&] { return fileExists(steps + "\\" + answer); }, 20000);
}

TEST(NetworkChange, TheAddressShownFollowsTheDefaultRoute) {
    const char* steps = std::getenv("WENLO_NETWORK_STEPS");
    if (!steps) GTEST_SKIP() << "only in the namespace that network-change-test makes";
    startSockets();
    Program program;
    ASSERT_TRUE(program.started());
    const HWND address = program.control(AddressLabel.x, AddressLabel.y);
    ASSERT_TRUE(waitUntil([&] { return windowTextOf(address) == L"10.21.0.2"; })) << windowTextOf(address);

    ASSERT_TRUE(change(steps, "add", "added"));
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(address) == L"10.22.0.2"; }, 8000))
        << "a new network's address, on the default route: " << windowTextOf(address).size();
    ASSERT_TRUE(change(steps, "remove", "removed"));
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(address) == L"10.21.0.2"; }, 8000))
        << "the interface is gone: " << windowTextOf(address).size();
    ASSERT_TRUE(change(steps, "none", "gone"));
    EXPECT_TRUE(waitUntil([&] { return windowTextOf(address) == L"\x65E0\x7F51\x7EDC"; }, 8000))
        << "no network at all: 无网络, not an old address";
}

}  // namespace
