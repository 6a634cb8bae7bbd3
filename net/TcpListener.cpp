#include "TcpListener.h"

#include <algorithm>
#include <climits>

#include "../base/WindowClass.h"
#include "KeepAlive.h"
#include "ListenSocket.h"
#include "AddressText.h"

namespace {

constexpr UINT AcceptMessage = WM_APP + 0x79;
constexpr UINT ClientMessage = WM_APP + 0x78;
// Posted by the listener itself: a resumed client is read on (wParam: its socket).
constexpr UINT ReadOnMessage = WM_APP + 0x77;
constexpr wchar_t NotificationClass[] = L"TcpListenerNotification";

// Each data notification reads at least this much: the size that lets a
// stream drain as fast as a plain reader would.
constexpr std::size_t MinimumRead = 64 * 1024;

// A peer that has sent nothing for a minute is probed every 10 s; one that
// does not answer is dropped by the system, and the close path removes it.
constexpr ULONG KeepAliveIdleMs = 60 * 1000;
constexpr ULONG KeepAliveIntervalMs = 10 * 1000;


}  // namespace

TcpListener::TcpListener(int32_t port) : port_(port) {
    window_ = messageWindow(NotificationClass, this, &TcpListener::notificationProc);
    startListening();
}

TcpListener::~TcpListener() {
    for (ClientEntry& client : clients_) closeSocket(client.socket);  // no onClientLeft
    clients_.clear();
    if (listening()) closeSocket(listenSocket_);
}

bool TcpListener::startListening() {
    if (!window_) return false;
    if (listening()) closeSocket(listenSocket_);
    listenSocket_ = listenOn(port_, window_.get(), AcceptMessage);
    return listening();
}

// The one way a socket is closed: first no more notifications, then closed.
void TcpListener::closeSocket(SocketHandle& socket) {
    if (!socket) return;
    WSAAsyncSelect(socket.get(), window_.get(), 0, 0);
    socket.reset();
}

LRESULT CALLBACK TcpListener::notificationProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    auto* self = windowOwner<TcpListener>(window);
    if (!self || !self->listening() ||
        (message != AcceptMessage && message != ClientMessage && message != ReadOnMessage))
        return DefWindowProcW(window, message, wParam, lParam);
    // What failed to allocate is this one notification's work.
    return guarded([&] {
        if (message == AcceptMessage)
            self->onAcceptReady();
        else if (message == ReadOnMessage)
            self->readOn(static_cast<SOCKET>(wParam));
        else
            self->onClientReady(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
        return LRESULT(0);
    });
}

void TcpListener::onAcceptReady() {
    char accepted[80] = {};
    int acceptedLength = sizeof accepted;
    SocketHandle client(accept(listenSocket_.get(), reinterpret_cast<sockaddr*>(accepted), &acceptedLength));
    if (!client) return;
    sockaddr_in address = {};
    int addressLength = sizeof address;
    if (getpeername(client.get(), reinterpret_cast<sockaddr*>(&address), &addressLength) != 0 ||
        address.sin_family != AF_INET) {
        closeSocket(client);  // no entry, no event
        return;
    }
    const Peer peer{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
    if (admission_ && !admission_(peer.ip)) {
        closeSocket(client);  // nothing read, no entry
        if (handlers_.onClientRefused) handlers_.onClientRefused(peer);
        return;
    }
    const auto held = std::count_if(clients_.begin(), clients_.end(),
                                    [&peer](const ClientEntry& c) { return c.peer.ip == peer.ip; });
    if (static_cast<std::size_t>(held) >= MaxClientsPerAddress ||
        WSAAsyncSelect(client.get(), window_.get(), ClientMessage, FD_READ | FD_CLOSE) != 0) {
        closeSocket(client);  // no entry, no event
        return;
    }
    turnOnKeepAlive(client.get(), KeepAliveIdleMs, KeepAliveIntervalMs);
    clients_.push_back({std::move(client), peer});
    if (handlers_.onClientEntered) handlers_.onClientEntered(peer);
}

std::vector<TcpListener::ClientEntry>::iterator TcpListener::findClient(SOCKET socket) {
    return std::find_if(clients_.begin(), clients_.end(),
                        [socket](const ClientEntry& c) { return c.socket.get() == socket; });
}

std::vector<TcpListener::ClientEntry>::iterator TcpListener::findClient(const Peer& peer) {
    return std::find_if(clients_.begin(), clients_.end(), [&peer](const ClientEntry& c) { return c.peer == peer; });
}

void TcpListener::onClientReady(SOCKET socket, WORD event, WORD error) {
    // A notification may still be queued for a socket that is closed by now,
    // and its number may already name another connection: only registered
    // sockets are served, and nothing is ever closed on a stale notification.
    const auto client = findClient(socket);
    if (client == clients_.end()) return;
    if (event == FD_CLOSE) {
        client->closeSeen = true;
        client->broken = error != 0;
    }
    // Windows posts no further read notification until the socket is read:
    // a paused client costs nothing until it is resumed.
    if (client->paused) return;
    if (event == FD_CLOSE)
        onClientClosed(socket);
    else
        onClientData(socket);
}

void TcpListener::pauseReading(const Peer& peer) {
    const auto client = findClient(peer);
    if (client != clients_.end()) client->paused = true;
}

// Read on by a message of its own, so that what is read is handed on
// after the handler that resumed it, never inside it.
void TcpListener::resumeReading(const Peer& peer) {
    const auto client = findClient(peer);
    if (client == clients_.end() || !client->paused) return;
    client->paused = false;
    PostMessageA(window_.get(), ReadOnMessage, static_cast<WPARAM>(client->socket.get()), 0);
}

// Only a close that this very entry saw is acted on: the socket's number
// may name a newer connection by now, which is then merely read.
void TcpListener::readOn(SOCKET socket) {
    const auto client = findClient(socket);
    if (client == clients_.end() || client->paused) return;
    if (client->closeSeen)
        onClientClosed(socket);
    else
        onClientData(socket);
}

// Reads into the buffer at offset, once into the room the buffer has.  Only
// a read that filled it asks what is still pending and takes that as well, so
// a burst that has fully arrived is taken whole while a scan costs one call.
// Returns the number of bytes read; 0 when the peer has closed, nothing is
// pending or the read failed.
std::size_t TcpListener::readPending(SOCKET socket, std::size_t offset) {
    if (readLimit_) return receive(socket, offset, readLimit_);
    const std::size_t room = std::max(buffer_.capacity() > offset ? buffer_.capacity() - offset : 0, MinimumRead);
    const std::size_t got = receive(socket, offset, room);
    if (got < room) return got;
    u_long pending = 0;
    if (ioctlsocket(socket, FIONREAD, &pending) != 0 || pending == 0) return got;
    return got + receive(socket, offset + got, pending);
}

std::size_t TcpListener::receive(SOCKET socket, std::size_t offset, std::size_t size) {
    const int want = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    const int got = recv(socket, buffer_.reserve(offset, static_cast<std::size_t>(want)), want, 0);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// One read of what is pending per data notification: while bytes remain,
// Windows posts another notification, so a peer that streams without pause
// cannot hold the window thread, and other connections' notifications are
// served in between.
void TcpListener::onClientData(SOCKET socket) {
    const std::size_t got = readPending(socket, 0);
    if (got == 0) return;
    auto client = findClient(socket);
    if (client != clients_.end() && handlers_.onDataArrived) {
        const Peer peer = client->peer;
        handlers_.onDataArrived(std::string_view(buffer_.data(), got), peer);
    }
    buffer_.settle(got);
}

// The peer has closed, but what it sent last may still be unread: no further
// notification will come for it, so it is all read here, raised as one
// Arrival, and only then is the client removed.  With reads limited, one
// read is taken at a time, each by a message of its own, and the client
// stays until a read finds nothing; one paused meanwhile goes on once
// resumed.
void TcpListener::onClientClosed(SOCKET socket) {
    std::size_t total = 0;
    if (readLimit_) {
        total = readPending(socket, 0);
        if (total > 0) {
            const Peer peer = findClient(socket)->peer;
            if (handlers_.onDataArrived) handlers_.onDataArrived(std::string_view(buffer_.data(), total), peer);
            const auto client = findClient(socket);
            if (client != clients_.end() && !client->paused)
                PostMessageA(window_.get(), ReadOnMessage, static_cast<WPARAM>(socket), 0);
            return;
        }
    } else {
        while (const std::size_t got = readPending(socket, total)) total += got;
    }
    auto client = findClient(socket);
    if (total > 0 && client != clients_.end() && handlers_.onDataArrived) {
        const Peer peer = client->peer;
        handlers_.onDataArrived(std::string_view(buffer_.data(), total), peer);
        client = findClient(socket);
    }
    buffer_.settle(total);
    if (client == clients_.end()) return;
    ClientEntry leaving = std::move(*client);
    clients_.erase(client);
    if (handlers_.onClientLeft) handlers_.onClientLeft(leaving.peer, leaving.broken);
    closeSocket(leaving.socket);
}
