/*
 * Gathers long, separator-free arrivals per connection: take opens or feeds a gathering, due and
 * finish hand complete ones out, and nextDueIn tells when due should next be called.
 */
#include "ArrivalGathering.h"

#include <algorithm>

namespace {

void keep(Text& kept, std::string_view bytes) {
    // Room left under KeptBytes; once the kept text is full it is 0, so later bytes are dropped.
    const std::size_t room = ArrivalGathering::KeptBytes - std::min(kept.size(), ArrivalGathering::KeptBytes);
    kept.append(bytes.substr(0, room));
}

}  // namespace

int64_t ArrivalGathering::dueAt(const Open& open) const {
    // Whichever comes first: quiet since lastAt, or the longest time since start; started 0, last
    // 980 gives min(1030, 1000) = 1000.
    return std::min(open.lastAt + QuietMs, open.startedAt + LongestMs);
}

std::vector<ArrivalGathering::Open>::iterator ArrivalGathering::find(const Peer& client) {
    return std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.arrival.client == client; });
}

bool ArrivalGathering::take(const Peer& client, std::string_view bytes, int64_t now) {
    const auto found = find(client);
    if (found != open_.end()) {
        keep(found->arrival.bytes, bytes);
        found->lastAt = now;
        return true;
    }
    // Only a new arrival of at least LongArrivalBytes without the splitter is gathered; any other
    // is handled at once.
    if (bytes.size() < LongArrivalBytes || bytes.find(ScanSplitter) != std::string_view::npos) return false;
    Open open{{client, {}}, now, now};
    keep(open.arrival.bytes, bytes);
    open_.push_back(std::move(open));
    return true;
}

std::vector<ArrivalGathering::Arrival> ArrivalGathering::due(int64_t now) {
    std::vector<Arrival> done;
    std::vector<Open> still;
    for (Open& open : open_) {
        if (dueAt(open) <= now)
            done.push_back(std::move(open.arrival));
        else
            still.push_back(std::move(open));
    }
    open_ = std::move(still);
    return done;
}

std::optional<ArrivalGathering::Arrival> ArrivalGathering::finish(const Peer& client) {
    const auto found = find(client);
    if (found == open_.end()) return std::nullopt;
    Arrival arrival = std::move(found->arrival);
    open_.erase(found);
    return arrival;
}

int32_t ArrivalGathering::nextDueIn(int64_t now) const {
    if (open_.empty()) return 0;
    int64_t first = dueAt(open_.front());
    for (const Open& open : open_) first = std::min(first, dueAt(open));
    // At least 1 ms, so an overdue gathering never reads as 0, which means none is open.
    return static_cast<int32_t>(std::clamp<int64_t>(first - now, 1, LongestMs));
}
