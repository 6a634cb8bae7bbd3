#include "ReaderLinks.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "../base/WindowClass.h"

namespace {

constexpr UINT SocketMessage = WM_APP + 0x70;
constexpr UINT ResolvedMessage = WM_APP + 0x71;  // wParam: the link, lParam: the address (0: none)
constexpr UINT ReadOnMessage = WM_APP + 0x72;    // wParam: the socket
constexpr UINT_PTR RetryTimer = 1;
constexpr UINT RetryCheckMs = 250;
constexpr wchar_t NotificationClass[] = L"ReaderLinksNotification";
constexpr std::size_t ReadBytes = 64 * 1024;

std::optional<uint32_t> numericAddress(const std::string& host) {
    in_addr address = {};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1) return std::nullopt;
    return ntohl(address.s_addr);
}

}  // namespace

ReaderLinks::ReaderLinks(std::vector<ReaderAddress> readers) {
    links_.resize(readers.size());
    for (std::size_t i = 0; i < readers.size(); ++i) links_[i].address = std::move(readers[i]);
    registerWindowClass(NotificationClass);
    window_.reset(CreateWindowExW(0, NotificationClass, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
    if (window_) attachWindow(window_.get(), this, &ReaderLinks::notificationProc);
}

ReaderLinks::~ReaderLinks() {
    if (window_) KillTimer(window_.get(), RetryTimer);
    for (Link& link : links_)
        if (link.socket) WSAAsyncSelect(link.socket.get(), window_.get(), 0, 0);
}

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
    switch (message) {
    case SocketMessage: self->onSocket(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam)); return 0;
    case ResolvedMessage: self->onResolved(static_cast<std::size_t>(wParam), static_cast<uint32_t>(lParam)); return 0;
    case ReadOnMessage:
        if (Link* link = self->linkOf(static_cast<SOCKET>(wParam))) {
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
    std::thread([window, index, host = links_[index].address.host] {
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        uint32_t ip = 0;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
            ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
            freeaddrinfo(found);
        }
        PostMessageW(window, ResolvedMessage, index, static_cast<LPARAM>(ip));  // a window gone takes nothing
    }).detach();
}

void ReaderLinks::onResolved(std::size_t index, uint32_t ip) {
    if (index >= links_.size()) return;
    Link& link = links_[index];
    if (!ip) return lose(link, false);
    link.peer = {ip, link.address.port};
    link.socket.reset(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(link.address.port);
    if (!link.socket ||
        WSAAsyncSelect(link.socket.get(), window_.get(), SocketMessage, FD_CONNECT | FD_READ | FD_CLOSE) != 0 ||
        (::connect(link.socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
         WSAGetLastError() != WSAEWOULDBLOCK))
        return lose(link, false);
    setState(link, State::Connecting);
}

void ReaderLinks::onSocket(SOCKET socket, WORD event, WORD error) {
    Link* link = linkOf(socket);
    if (!link) return;
    switch (event) {
    case FD_CONNECT:
        if (error) return lose(*link, false);
        link->delay.reset();
        setState(*link, State::Connected);
        return;
    case FD_READ: read(*link); return;
    case FD_CLOSE:
        link->closeSeen = true;
        link->broken = link->broken || error != 0;
        if (link->paused) return;  // taken once it is read again
        // What came before the close goes first.
        for (u_long pending = 0; ioctlsocket(socket, FIONREAD, &pending) == 0 && pending > 0 && !link->paused;) read(*link);
        if (link->paused) return;
        if (handlers_.onLost) handlers_.onLost(link->peer, link->broken);
        lose(*link, link->broken);
        return;
    }
}

void ReaderLinks::read(Link& link) {
    if (link.paused || link.state != State::Connected) return;
    std::string bytes(ReadBytes, '\0');
    const int got = recv(link.socket.get(), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (got <= 0) return;
    bytes.resize(static_cast<std::size_t>(got));
    if (handlers_.onData) handlers_.onData(bytes, link.peer);
}

// Not connected: tried again after the wait.
void ReaderLinks::lose(Link& link, bool) {
    if (link.socket) WSAAsyncSelect(link.socket.get(), window_.get(), 0, 0);
    link.socket.reset();
    link.paused = link.closeSeen = link.broken = false;
    link.retryAt = GetTickCount64() + link.delay.next();
    setState(link, State::Waiting);
    armTimer();
}

void ReaderLinks::setState(Link& link, State state) {
    const bool wasConnected = link.state == State::Connected;
    const bool told = link.state != state && (state == State::Connected || state == State::Never || wasConnected ||
                                              (state == State::Waiting && link.state != State::Waiting));
    link.state = state;
    if (told && handlers_.onState) handlers_.onState(link.address, state == State::Connected);
}

void ReaderLinks::onTimer() {
    const uint64_t now = GetTickCount64();
    for (std::size_t i = 0; i < links_.size(); ++i)
        if (links_[i].state == State::Waiting && now >= links_[i].retryAt) connect(i);
    armTimer();
}

void ReaderLinks::armTimer() {
    const bool waiting = std::any_of(links_.begin(), links_.end(), [](const Link& l) { return l.state == State::Waiting; });
    if (waiting && !timerSet_) timerSet_ = SetTimer(window_.get(), RetryTimer, RetryCheckMs, nullptr) != 0;
    if (!waiting && timerSet_) {
        KillTimer(window_.get(), RetryTimer);
        timerSet_ = false;
    }
}

ReaderLinks::Link* ReaderLinks::linkOf(SOCKET socket) {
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
        PostMessageW(window_.get(), ReadOnMessage, static_cast<WPARAM>(link.socket.get()), 0);
    }
}
