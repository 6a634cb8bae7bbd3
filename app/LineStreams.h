#pragma once
// The kept connections of "Frame=line" senders, each cut into lines, and
// held back while scans wait.  A line is handed on only while fewer than
// LinesAhead scans wait for their turn: each scan's time to be typed runs
// from then, so a batch must not queue up behind a slow form, where most of
// it would run out of time.  While lines wait here the connection is no
// longer read, so that TCP holds the sender back and nothing is lost,
// refused or piled up; its reads start again once its lines could all go.
//
// A connection's codes come in runs: a run begins with the first code after
// the connection has had nothing waiting for RunGapMs, and all its codes
// go to one window (ScanRun).  While they wait for it, the queue stays full
// and the connection is held back the same way.
// Free of the platform.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "../net/AddressText.h"
#include "../output/ScanOutput.h"
#include "LineFramer.h"

class LineFlow {
public:
    // How many scans wait for the window, not counting the one on its way.
    virtual std::size_t scansWaiting() = 0;
    virtual int64_t nowMs() = 0;
    virtual void handleLine(const LineFramer::Line& line, const Peer& client, const std::shared_ptr<ScanRun>& run) = 0;
    // The connection is read no more, or again.  A connection that has
    // closed meanwhile is nothing to the listener.
    virtual void pauseReading(const Peer& client) = 0;
    virtual void resumeReading(const Peer& client) = 0;

protected:
    ~LineFlow() = default;
};

class LineStreams {
public:
    // The next scan is ready as soon as the last is read; a window may take
    // nearly half of a scan's 10 seconds over each paste.
    static constexpr std::size_t LinesAhead = 1;
    // How long a connection has nothing waiting before its next code
    // begins a new run.
    static constexpr int64_t RunGapMs = 1000;

    explicit LineStreams(LineFlow& flow) : flow_(flow) {}
    // How the connections' codes are framed (before the first comes).
    void setFraming(Framing framing) { framing_ = framing; }
    LineStreams(const LineStreams&) = delete;
    LineStreams& operator=(const LineStreams&) = delete;

    void take(const Peer& client, std::string_view bytes);
    // The connection is gone: its last line, unterminated, is a line too,
    // once the lines before it have gone; only told, if it broke.
    void closed(const Peer& client, bool broken);
    // A scan has left the queue: the held connections go on, in turn.
    void roomAgain();
    // Every connection is gone, with what it held (the listener is closing).
    void clear() { streams_.clear(); }
    // Whether some connection waits for room.
    bool holding() const;

private:
    struct Stream {
        uint64_t id;  // the connection, even after its peer's address and port are reused
        Peer client;
        LineFramer framer;
        bool paused = false, closed = false;
        std::shared_ptr<ScanRun> run;  // the last run, which the next code goes on while set
    };
    std::vector<Stream>::iterator findOpen(const Peer& client);
    Stream& streamOf(const Peer& client);
    // Hands on lines while there is room; false once it ran out.  A stream
    // that is done is removed.
    bool drain(std::size_t index);

    LineFlow& flow_;
    Framing framing_ = Framing::Lines;
    std::vector<Stream> streams_;
    std::size_t nextTurn_ = 0;  // who goes first when room comes back
    uint64_t lastId_ = 0;
};
