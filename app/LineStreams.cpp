#include "LineStreams.h"

#include <algorithm>

std::vector<LineStreams::Stream>::iterator LineStreams::findOpen(const Peer& client) {
    return std::find_if(streams_.begin(), streams_.end(),
                        [&client](const Stream& s) { return s.client == client && !s.closed; });
}

LineStreams::Stream& LineStreams::streamOf(const Peer& client) {
    const auto found = findOpen(client);
    if (found != streams_.end()) return *found;
    streams_.push_back({++lastId_, client, LineFramer(framing_), false, false, nullptr});
    return streams_.back();
}

void LineStreams::take(const Peer& client, std::string_view bytes) {
    Stream& stream = streamOf(client);
    // Whether these bytes go on the connection's last run is decided as they
    // come: held back later, they may wait behind other senders for long.
    const ScanRun* run = stream.run.get();
    if (run && !stream.paused && run->pending == 0 &&
        flow_.nowMs() - static_cast<int64_t>(run->quietSince) >= RunGapMs)
        stream.run.reset();
    stream.framer.take(bytes);
    drain(static_cast<std::size_t>(&stream - streams_.data()));
}

void LineStreams::closed(const Peer& client, bool broken) {
    const auto found = findOpen(client);
    if (found == streams_.end()) return;  // it never sent a byte
    found->closed = true;
    found->framer.close(broken);
    drain(static_cast<std::size_t>(found - streams_.begin()));
}

void LineStreams::roomAgain() {
    if (streams_.empty()) return;
    // Each held connection in turn, starting one further each time, so that
    // a batch that fills the queue again and again cannot starve the others.
    // Draining may remove streams: each is looked up again by its id.
    std::vector<uint64_t> order;
    for (std::size_t i = 0; i < streams_.size(); ++i) order.push_back(streams_[(nextTurn_ + i) % streams_.size()].id);
    nextTurn_ = (nextTurn_ + 1) % streams_.size();
    for (const uint64_t id : order) {
        const auto found = std::find_if(streams_.begin(), streams_.end(), [id](const Stream& s) { return s.id == id; });
        if (found == streams_.end()) continue;
        if (!drain(static_cast<std::size_t>(found - streams_.begin()))) break;
    }
}

bool LineStreams::drain(std::size_t index) {
    // Handing on a line may tell the window things, never this: the stream
    // stays where it is, and is looked up by index only.
    for (;;) {
        Stream& stream = streams_[index];
        if (flow_.scansWaiting() >= LinesAhead) {
            if (!stream.paused && !stream.closed) flow_.pauseReading(stream.client);
            stream.paused = true;
            return false;
        }
        const auto line = stream.framer.next();
        if (!line) break;
        const Peer client = stream.client;
        if (!stream.run) stream.run = std::make_shared<ScanRun>();
        const std::shared_ptr<ScanRun> run = stream.run;
        flow_.handleLine(*line, client, run);
    }
    Stream& stream = streams_[index];
    if (stream.framer.done()) {
        streams_.erase(streams_.begin() + static_cast<std::ptrdiff_t>(index));
        if (nextTurn_ >= streams_.size()) nextTurn_ = 0;
        return true;
    }
    if (stream.paused) {
        stream.paused = false;
        if (!stream.closed) flow_.resumeReading(stream.client);
    }
    return true;
}

bool LineStreams::holding() const {
    return std::any_of(streams_.begin(), streams_.end(), [](const Stream& s) { return s.paused; });
}
