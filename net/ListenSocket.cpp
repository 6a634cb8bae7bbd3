/*
 * Opens a TCP socket on the given port on every IPv4 interface, listens, and has accept readiness
 * posted to the window as acceptMessage.
 */
#include "ListenSocket.h"

SocketHandle listenOn(int32_t port, HWND window, UINT acceptMessage) {
    SocketHandle listening(socket(AF_INET, SOCK_STREAM, 0));
    if (!listening) return listening;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Only the low 16 bits of the port are used: 70000 becomes 4464.
    address.sin_port = htons(static_cast<u_short>(port & 0xFFFF));
    const bool ok = ::bind(listening.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::listen(listening.get(), SOMAXCONN) == 0 &&
                    WSAAsyncSelect(listening.get(), window, acceptMessage, FD_ACCEPT) == 0;
    // A failure at any step closes the socket, so the caller gets an invalid handle.
    if (!ok) listening.reset();
    return listening;
}
