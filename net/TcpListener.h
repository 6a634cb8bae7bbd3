#pragma once
// A TCP listener on one fixed port on every local IPv4 interface.  It accepts
// clients (up to a bound per address), reads what they send and raises three
// events; it never sends and never closes a registered client on its own.
// Accepted connections have keep-alive on, so a peer that vanished without a
// word is found and leaves through the usual close.  Readiness
// arrives as window messages (WSAAsyncSelect), so everything runs on the
// window thread and no call waits for the network.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "../base/Text.h"
#include "../base/WinHandles.h"
#include "AddressText.h"
#include "ReadBuffer.h"

class TcpListener {
public:
    struct Handlers {
        std::function<void(const Peer& client)> onClientEntered;
        // The bytes belong to the listener and are valid only during the call.
        std::function<void(std::string_view bytes, const Peer& client)> onDataArrived;
        // broken: the connection ended with an error (a reset, a time-out),
        // not in good order, so what it sent last may be cut short.
        std::function<void(const Peer& client, bool broken)> onClientLeft;
        // A connection that the admission turned away, closed at acceptance.
        std::function<void(const Peer& client)> onClientRefused;
    };
    // Whether a peer (IPv4 address in host byte order) may connect.
    using Admission = std::function<bool(uint32_t peer)>;

    // One device may not hold more than this many connections at once.
    static constexpr std::size_t MaxClientsPerAddress = 64;

    explicit TcpListener(int32_t port);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Until handlers are bound, events are dropped.
    void bind(Handlers handlers) { handlers_ = std::move(handlers); }
    // Without one, every peer is admitted.
    void setAdmission(Admission admission) { admission_ = std::move(admission); }
    // Each notification reads at most this much (0: what is pending, all of
    // it), so that what a held-back connection sent waits in the system.
    void limitReads(std::size_t bytes) { readLimit_ = bytes; }
    // A client that is paused is not read: TCP holds its sender back.  What
    // came meanwhile, and its close, are taken once it is resumed.
    void pauseReading(const Peer& client);
    void resumeReading(const Peer& client);
    bool listening() const { return listenSocket_.get() != INVALID_SOCKET; }
    // Tries again to listen, when the port could not be taken before.
    bool retryListening() { return listening() || startListening(); }
    std::size_t clientCount() const { return clients_.size(); }

private:
    struct ClientEntry {
        SocketHandle socket;
        Peer peer;
        bool paused = false;
        bool closeSeen = false;  // the peer has closed; what it sent may still wait
        bool broken = false;     // ... with an error
    };

    static LRESULT CALLBACK notificationProc(HWND, UINT, WPARAM, LPARAM);
    bool startListening();
    void closeSocket(SocketHandle& socket);
    void onAcceptReady();
    void onClientReady(SOCKET socket, WORD event, WORD error);
    void onClientData(SOCKET socket);
    void onClientClosed(SOCKET socket);
    void readOn(SOCKET socket);
    std::vector<ClientEntry>::iterator findClient(SOCKET socket);
    std::vector<ClientEntry>::iterator findClient(const Peer& peer);
    std::size_t readPending(SOCKET socket, std::size_t offset);
    std::size_t receive(SOCKET socket, std::size_t offset, std::size_t size);

    int32_t port_;
    SocketHandle listenSocket_;
    std::vector<ClientEntry> clients_;
    WindowHandle window_;  // receives the readiness notifications
    ReadBuffer buffer_;
    std::size_t readLimit_ = 0;
    Handlers handlers_;
    Admission admission_;
};
