#pragma once
// Items named by ascending tickets (one per arrival) that settle in any
// order but are released in the order of their tickets: the scan log's
// lines, the history's entries.  Free of the platform.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

template <typename T>
class ArrivalOrder {
public:
    // Tickets must grow from one add to the next.
    void add(uint64_t ticket, T item) { entries_.push_back({ticket, std::move(item), false}); }

    // Settles the item of the ticket and returns it, to be completed; null
    // when no item waits under that ticket.
    T* settle(uint64_t ticket) {
        const auto found = std::lower_bound(entries_.begin(), entries_.end(), ticket,
                                            [](const Entry& e, uint64_t t) { return e.ticket < t; });
        if (found == entries_.end() || found->ticket != ticket) return nullptr;
        found->settled = true;
        return &found->item;
    }

    // Settles every item still waiting, completing each with amend.
    template <typename Amend>
    void settleAll(Amend amend) {
        for (Entry& e : entries_)
            if (!e.settled) {
                e.settled = true;
                amend(e.item);
            }
    }

    // Hands the settled items at the front to take, in order, at most
    // `most` of them.
    template <typename Take>
    void release(Take take, std::size_t most = SIZE_MAX) {
        for (; most > 0 && !entries_.empty() && entries_.front().settled; --most) {
            take(std::move(entries_.front().item));
            entries_.pop_front();
        }
    }

    // Forgets the oldest items, settled or not, beyond the newest `most`.
    void keepNewest(std::size_t most) {
        while (entries_.size() > most) entries_.pop_front();
    }

    bool frontSettled() const { return !entries_.empty() && entries_.front().settled; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        uint64_t ticket;
        T item;
        bool settled;
    };
    std::deque<Entry> entries_;
};
