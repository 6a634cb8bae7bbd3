/*
 * Keeps a TCP connection open to each configured reader and hands what arrives to the handlers,
 * all through one hidden message window. A host that is not a dotted IPv4 address is looked up on
 * a detached thread, which posts its result back as a message. Sockets use WSAAsyncSelect, so
 * connects, reads and closes also arrive as window messages. A failed or lost link waits out its
 * delay and is retried from a timer that runs only while some link is waiting. The handlers can
 * pause reading for a reader and later resume it, and the data held back is then read from a
 * posted message.
 */
#include "ReaderLinks.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "../base/WindowClass.h"
#include "../net/KeepAlive.h"

namespace {

// Private messages of this window. SocketMessage carries what WSAAsyncSelect posts: the socket in
// wParam, the event and error in lParam.
constexpr UINT SocketMessage = WM_APP + 0x70;
// wParam: the lookup's number (high 16 bits) and the link's index (low 16);
// lParam: the address found (0: none).
constexpr UINT ResolvedMessage = WM_APP + 0x71;
constexpr UINT ReadOnMessage = WM_APP + 0x72;    // wParam: the socket
constexpr UINT_PTR RetryTimer = 1;
// Waiting links are checked this often, so a retry happens up to this long after its time is due.
constexpr UINT RetryCheckMs = 250;
constexpr wchar_t NotificationClass[] = L"ReaderLinksNotification";
// At most this much is taken per recv. The rest stays in the socket for the next FD_READ.
constexpr std::size_t ReadBytes = 64 * 1024;
// A reader never sends unasked, so only the PC can find one that vanished.
constexpr ULONG KeepAliveIdleMs = 10 * 1000;
constexpr ULONG KeepAliveIntervalMs = 5 * 1000;
// A connection that held this long, or brought a code, was no failed try.
constexpr uint64_t HeldMs = 10 * 1000;

// Only a dotted IPv4 address is accepted, returned in host byte order. A name gives none and goes
// to the lookup thread.
std::optional<uint32_t> numericAddress(const std::string& host) {
    in_addr address = {};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

}  // namespace

// A link's index into links_ is what a lookup's reply names, in the low 16 bits of wParam.
ReaderLinks::ReaderLinks(std::vector<ReaderAddress> readers) {
    links_.resize(readers.size());
    for (std::size_t i = 0; i < readers.size(); ++i) links_[i].address = std::move(readers[i]);
    window_ = messageWindow(NotificationClass, this, &ReaderLinks::notificationProc);
}

// Each socket's notifications are switched off first, so none is posted for a link that is going
// away.
ReaderLinks::~ReaderLinks() {
    if (window_) KillTimer(window_.get(), RetryTimer);
    for (Link& link : links_)
        if (link.socket) WSAAsyncSelect(link.socket.get(), window_.get(), 0, 0);
}

// Handlers are set before any link starts. A reader with no host is reported as not connected and
// is never tried.
void ReaderLinks::start(Handlers handlers) {
    handlers_ = std::move(handlers);
    for (std::size_t i = 0; i < links_.size(); ++i) {
        if (links_[i].address.host.empty()) {
            setState(links_[i], State::Never);
            continue;
        }
        connect(i);
    }
}

LRESULT CALLBACK ReaderLinks::notificationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = windowOwner<ReaderLinks>(window);
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return guarded([&]() -> LRESULT {
        switch (message) {
        case SocketMessage:
            self->onSocket(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
            return 0;
        case ResolvedMessage: {
            const std::size_t index = wParam & 0xFFFF;
            // A reply counts only if its lookup number is the link's latest and the link is still
            // resolving. A late reply from a lookup that has since been superseded is dropped.
            if (index < self->links_.size() && self->links_[index].lookup == ((wParam >> 16) & 0xFFFF) &&
                self->links_[index].state == State::Resolving)
                self->onResolved(index, static_cast<uint32_t>(lParam));
            return 0;
        }
        case ReadOnMessage:
            if (Link* link = self->linkOf(static_cast<SOCKET>(wParam))) {
                // A close that came while the link was paused is replayed here, with WSAECONNRESET
                // standing in for any error it had. Otherwise one chunk is read.
                if (link->closeSeen)
                    self->onSocket(link->socket.get(), FD_CLOSE, link->broken ? WSAECONNRESET : 0);
                else
                    self->read(*link);
            }
            return 0;
        case WM_TIMER:
            if (wParam == RetryTimer) self->onTimer();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

// A name is resolved off the window thread: a DNS server that does not
// answer holds up nothing but this reader.
void ReaderLinks::connect(std::size_t index) {
    Link& link = links_[index];
    if (const std::optional<uint32_t> ip = numericAddress(link.address.host)) {
        onResolved(index, *ip);
        return;
    }
    setState(link, State::Resolving);
    resolve(index);
}

void ReaderLinks::resolve(std::size_t index) {
    const HWND window = window_.get();
    // The lookup number goes in the high 16 bits and the index in the low 16. For example, the
    // third lookup for link 2 gives 0x00030002.
    const WPARAM which = static_cast<WPARAM>(++links_[index].lookup) << 16 | (index & 0xFFFF);
    std::thread([window, which, host = links_[index].address.host] {
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        uint32_t ip = 0;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
            // Only the first address found is used, in host byte order like numericAddress gives.
            // An ip of 0 tells onResolved that nothing was found.
            ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
            freeaddrinfo(found);
        }
        PostMessageW(window, ResolvedMessage, which, static_cast<LPARAM>(ip));  // a window gone takes nothing
    }).detach();
}

void ReaderLinks::onResolved(std::size_t index, uint32_t ip) {
    Link& link = links_[index];
    if (!ip) return lose(link);
    link.peer = {ip, link.address.port};
    // Two names of one reader are one connection: its codes must not mix.
    const bool taken = std::any_of(links_.begin(), links_.end(), [&](const Link& other) {
        return &other != &link && other.socket && other.peer == link.peer;
    });
    if (taken) return lose(link);
    link.socket.reset(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(link.address.port);
    // WSAAsyncSelect is set before connect, so FD_CONNECT cannot be missed. It also makes the
    // socket non-blocking, so connect normally fails with WSAEWOULDBLOCK and the outcome comes
    // later as FD_CONNECT.
    if (!link.socket ||
        WSAAsyncSelect(link.socket.get(), window_.get(), SocketMessage, FD_CONNECT | FD_READ | FD_CLOSE) != 0 ||
        (::connect(link.socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
         WSAGetLastError() != WSAEWOULDBLOCK))
        return lose(link);
    turnOnKeepAlive(link.socket.get(), KeepAliveIdleMs, KeepAliveIntervalMs);
    setState(link, State::Connecting);
}

void ReaderLinks::onSocket(SOCKET socket, WORD event, WORD error) {
    Link* link = linkOf(socket);
    if (!link) return;
    switch (event) {
    case FD_CONNECT:
        if (error) return lose(*link);
        // The time the connection was made; lose uses it to judge whether the connection held.
        link->connectedAt = GetTickCount64();
        setState(*link, State::Connected);
        return;
    case FD_READ: read(*link); return;
    case FD_CLOSE:
        // Both flags are kept so that a paused link can replay this close once it is resumed.
        link->closeSeen = true;
        link->broken = link->broken || error != 0;
        if (link->paused) return;  // taken once it is read again
        // What came before the close goes first.
        while (!link->paused && read(*link) > 0) {
        }
        // A handler called from read may pause the link. The remaining data and the close then
        // wait for resumeReading.
        if (link->paused) return;
        if (handlers_.onLost) handlers_.onLost(link->peer, link->broken);
        lose(*link);
        return;
    }
}

std::size_t ReaderLinks::read(Link& link) {
    if (link.paused || link.state != State::Connected) return 0;
    // A fresh buffer is cut down to what recv returned. Zero or an error returns 0, which ends the
    // drain loop in onSocket.
    std::string bytes(ReadBytes, '\0');
    const int got = recv(link.socket.get(), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (got <= 0) return 0;
    bytes.resize(static_cast<std::size_t>(got));
    link.delay.reset();  // it brought codes: a good connection
    // The handler gets a local copy of the peer, which stays as it is whatever the handler does to
    // the link.
    const Peer peer = link.peer;
    if (handlers_.onData) handlers_.onData(bytes, peer);
    return bytes.size();
}

// Not connected: tried again after the wait.
void ReaderLinks::lose(Link& link) {
    // Only a connection that stayed up at least HeldMs resets the delay. Connected at 0 and lost
    // at 12 s resets it; lost at 3 s keeps it as it stands.
    if (link.connectedAt && GetTickCount64() >= link.connectedAt + HeldMs) link.delay.reset();
    link.connectedAt = 0;
    // Notifications are turned off before the socket closes, so no late message reaches this link.
    if (link.socket) WSAAsyncSelect(link.socket.get(), window_.get(), 0, 0);
    link.socket.reset();
    // Cleared so the next connection starts unpaused and with no close pending.
    link.paused = link.closeSeen = link.broken = false;
    link.retryAt = GetTickCount64() + link.delay.next();
    setState(link, State::Waiting);
    armTimer();
}

// 客户端 is told when a reader connects, and when it is not connected where
// it was, or was never told anything: not at each failed try again.
void ReaderLinks::setState(Link& link, State state) {
    // Resolving and Connecting are never reported. Waiting and Never both report "not connected",
    // once, until a connection succeeds. A link that fails try after try is therefore reported
    // only once.
    link.state = state;
    const bool connected = state == State::Connected;
    const bool settled = connected || state == State::Waiting || state == State::Never;
    if (!settled || (link.shown && link.shownConnected == connected)) return;
    link.shown = true;
    link.shownConnected = connected;
    if (handlers_.onState) handlers_.onState(link.address, connected);
}

void ReaderLinks::onTimer() {
    const uint64_t now = GetTickCount64();
    for (std::size_t i = 0; i < links_.size(); ++i)
        if (links_[i].state == State::Waiting && now >= links_[i].retryAt) connect(i);
    armTimer();
}

void ReaderLinks::armTimer() {
    const bool waiting = std::any_of(links_.begin(), links_.end(), [](const Link& l) { return l.state == State::Waiting; });
    // SetTimer is called only while no timer is set. If it fails, timerSet_ stays false and the
    // next arm tries again.
    if (waiting && !timerSet_) timerSet_ = SetTimer(window_.get(), RetryTimer, RetryCheckMs, nullptr) != 0;
    if (!waiting && timerSet_) {
        KillTimer(window_.get(), RetryTimer);
        timerSet_ = false;
    }
}

ReaderLinks::Link* ReaderLinks::linkOf(SOCKET socket) {
    // Only live sockets match. A message for a socket already lost finds nothing and is ignored.
    const auto it = std::find_if(links_.begin(), links_.end(), [socket](const Link& l) { return l.socket && l.socket.get() == socket; });
    return it == links_.end() ? nullptr : &*it;
}

bool ReaderLinks::owns(const Peer& reader) const {
    return std::any_of(links_.begin(), links_.end(),
                       [&](const Link& l) { return l.state == State::Connected && l.peer == reader; });
}

void ReaderLinks::pauseReading(const Peer& reader) {
    for (Link& link : links_)
        if (link.state == State::Connected && link.peer == reader) link.paused = true;
}

// Read on by a message of its own: what is read is handed on after the
// handler that resumed it, never inside it.
void ReaderLinks::resumeReading(const Peer& reader) {
    for (Link& link : links_) {
        if (link.state != State::Connected || link.peer != reader || !link.paused) continue;
        link.paused = false;
        // A message is posted rather than reading here, so data reaches onData only after the
        // resuming handler has returned. One message goes per resumed link.
        PostMessageW(window_.get(), ReadOnMessage, static_cast<WPARAM>(link.socket.get()), 0);
    }
}
