#pragma once
// A long code that the phone sends at once often reaches us in several TCP
// segments.  An arrival that is long and carries no separator is therefore
// not handled at once: what that connection sends next is gathered until it
// has been quiet for a moment (or for a longest time), and handled as one
// arrival.  Short codes, and codes that carry the separator, go straight on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "../base/Text.h"
#include "../net/AddressText.h"
#include "ScanLimits.h"
#include "ScanRules.h"

class ArrivalGathering {
public:
    static constexpr std::size_t LongArrivalBytes = 1024;
    static constexpr int32_t QuietMs = 50;
    static constexpr int32_t LongestMs = 1000;
    // Enough to tell the code and whether it is too long; the rest of a
    // gathering is counted, not kept.
    static constexpr std::size_t KeptBytes = MaxCodeBytes + ScanSplitter.size();

    struct Arrival {
        Peer client;   // the connection
        Text bytes;    // at most KeptBytes
    };

    // The bytes a connection sent at now.  True when they went into a
    // gathering, so there is nothing to handle yet.
    bool take(const Peer& client, std::string_view bytes, int64_t now);
    // The gatherings that are complete by now, in the order they started.
    std::vector<Arrival> due(int64_t now);
    // The connection is gone: its gathering, if any, is complete.
    std::optional<Arrival> finish(const Peer& client);
    // How long until the next gathering is due; 0 when none is open.
    int32_t nextDueIn(int64_t now) const;
    bool idle() const { return open_.empty(); }

private:
    struct Open {
        Arrival arrival;
        int64_t startedAt, lastAt;
    };
    int64_t dueAt(const Open& open) const;
    std::vector<Open>::iterator find(const Peer& client);
    std::vector<Open> open_;  // in the order they started
};
