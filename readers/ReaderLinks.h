#pragma once
// The connections the program makes to readers that wait for it
// ("Connect"), each read as a sender on the scan port is.  A connection that
// fails or drops is tried again after RetryDelay's wait.  Nothing here
// waits: names are resolved on a thread of their own, connecting and
// reading are window messages on a window of its own, and so is the timer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "../base/WinHandles.h"
#include "../net/AddressText.h"
#include "ReaderRules.h"

class ReaderLinks {
public:
    struct Handlers {
        // Connected, or not (any more, or not yet again).
        std::function<void(const ReaderAddress& reader, bool connected)> onState;
        // The bytes are valid only during the call.
        std::function<void(std::string_view bytes, const Peer& reader)> onData;
        std::function<void(const Peer& reader, bool broken)> onLost;
    };

    explicit ReaderLinks(std::vector<ReaderAddress> readers);
    ~ReaderLinks();
    ReaderLinks(const ReaderLinks&) = delete;
    ReaderLinks& operator=(const ReaderLinks&) = delete;

    // Binds the handlers and begins connecting.
    void start(Handlers handlers);
    bool owns(const Peer& reader) const;
    // As the scan port's listener: a paused reader is not read, so that TCP
    // holds it back; what came meanwhile, and its close, are taken later.
    void pauseReading(const Peer& reader);
    void resumeReading(const Peer& reader);

private:
    enum class State { Resolving, Connecting, Connected, Waiting, Never };
    struct Link {
        ReaderAddress address;
        State state = State::Waiting;
        SocketHandle socket;
        Peer peer;
        RetryDelay delay;
        uint64_t retryAt = 0, connectedAt = 0;
        uint16_t lookup = 0;  // numbers its name lookups: a late answer to an old one is no answer
        bool paused = false, closeSeen = false, broken = false;
        bool shownConnected = false, shown = false;  // what 客户端 was told last
    };
    struct Resolution;

    static LRESULT CALLBACK notificationProc(HWND, UINT, WPARAM, LPARAM);
    void connect(std::size_t index);
    void resolve(std::size_t index);
    void onResolved(std::size_t index, uint32_t ip);
    void onSocket(SOCKET socket, WORD event, WORD error);
    // The bytes read and handed on; 0 when nothing was.
    std::size_t read(Link& link);
    void lose(Link& link);
    void setState(Link& link, State state);
    void onTimer();
    void armTimer();
    Link* linkOf(SOCKET socket);

    std::vector<Link> links_;
    WindowHandle window_;
    Handlers handlers_;
    bool timerSet_ = false;
};
