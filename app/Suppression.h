#pragma once
// The suppression window, one per sending address.  A phone may send one
// scan twice; the first arrival from an address opens its window, and what
// that address sends while the window is open is dropped.  A window lasts a
// fixed period from its opening: the arrivals it drops do not extend it.
// Windows of different addresses never touch each other.  Windows are
// closed by the arrivals themselves, so no timer runs, and only the
// addresses that sent within the period are kept.
#include <cstdint>
#include <map>
#include <string_view>

#include "../base/Text.h"

class SuppressionWindows {
public:
    static constexpr int32_t PeriodMs = 300;

    // An arrival from address (IPv4) at now: true when it opens the
    // address's window (the arrival is handled), false when the window is
    // open (it is dropped).
    bool admit(uint32_t address, int64_t now);
    // Codes one per line ("Frame=line"): a sender that keeps its
    // connection sends many codes within the period, so only the same code
    // again is dropped.  A code that is let through opens the window anew,
    // for itself.
    bool admitCode(uint32_t address, std::string_view code, int64_t now);
    void clear() {
        closesAt_.clear();
        lastCodes_.clear();
    }

private:
    struct LastCode {
        int64_t closesAt;
        Text code;
    };
    std::map<uint32_t, int64_t> closesAt_;
    std::map<uint32_t, LastCode> lastCodes_;
};
