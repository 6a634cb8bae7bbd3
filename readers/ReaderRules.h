#pragma once
// Readers that wait for the PC to connect ("Connect"): industrial fixed
// readers (Keyence, Datalogic, Cognex) and phone apps that listen on a port.
// Which ones, and how often a lost one is tried again.  Free of the platform.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ReaderAddress {
    std::string text;  // as the setting names it, "10.0.0.7:9004"
    std::string host;  // empty when the entry is not "host:port"
    uint16_t port = 0;
    bool operator==(const ReaderAddress&) const = default;
};

// "host:port" entries separated by commas, spaces around them allowed, each
// once.  An entry that is not one is kept, with no host, so that the window
// shows it as never connected.
std::vector<ReaderAddress> readersSetting(std::string_view value);

// The waits before a connection is tried again: 1 s, then doubling up to
// 30 s; back to 1 s once one holds.
class RetryDelay {
public:
    static constexpr uint32_t FirstMs = 1000;
    static constexpr uint32_t MostMs = 30000;
    uint32_t next() {
        const uint32_t delay = next_;
        next_ = next_ >= MostMs / 2 ? MostMs : next_ * 2;
        return delay;
    }
    void reset() { next_ = FirstMs; }

private:
    uint32_t next_ = FirstMs;
};
