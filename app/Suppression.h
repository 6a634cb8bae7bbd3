#pragma once
// The suppression window, one per sending address.  A phone may send one
// scan twice; the first arrival from an address opens its window, and what
// that address sends while the window is open is dropped.  A window lasts a
// fixed period from its opening: the arrivals it drops do not extend it.
// Windows of different addresses never touch each other.
#include <cstdint>
#include <map>
#include <string_view>

#include "../base/Text.h"

class SuppressionWindows {
public:
    static constexpr int32_t PeriodMs = 300;

    // An arrival from address at now: true when it opens the address's window
    // (the arrival is handled), false when the window is open (it is dropped).
    bool admit(std::string_view address, int64_t now);
    // Closes every window that is due by now.
    void closeDue(int64_t now);
    // How long until the next window is due; 0 when none is open.
    int32_t nextCloseIn(int64_t now) const;

    bool idle() const { return open_.empty(); }
    // Arrivals from address since its window opened; 0 when it is closed.
    int32_t arrivals(std::string_view address) const;
    void clear() { open_.clear(); }

private:
    struct Window {
        int64_t closesAt;
        int32_t arrivals;
    };
    std::map<Text, Window, std::less<>> open_;
};
