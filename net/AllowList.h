#pragma once
// Which devices may connect: the "Allow" setting, a list of IPv4 addresses
// and prefix ranges separated by commas and/or spaces.  Free of the platform.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AllowList {
public:
    // Every address is allowed: the setting is missing or blank.
    static AllowList everyone() { return AllowList(); }
    // The setting's value.  None when any entry is not a valid address or
    // range: a typo must not let anybody in, so the caller then lets nobody in.
    static std::optional<AllowList> parse(std::string_view value);

    // address in host byte order (192.168.1.23 is 0xC0A80117).
    bool allows(uint32_t address) const;
    bool everyoneAllowed() const { return !restricted_; }
    // The entries as the setting spells them, in its order.
    const std::vector<std::string>& entries() const { return entries_; }

private:
    struct Range {
        uint32_t network, mask;
    };
    bool restricted_ = false;
    std::vector<Range> ranges_;
    std::vector<std::string> entries_;
};

// A dotted quad of four decimal numbers 0 to 255 (at most three digits
// each, leading zeros read as decimal), in host byte order.
std::optional<uint32_t> parseIpv4(std::string_view text);
