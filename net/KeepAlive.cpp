#include "KeepAlive.h"

#include <mstcpip.h>

void turnOnKeepAlive(SOCKET socket, ULONG idleMs, ULONG intervalMs) {
    tcp_keepalive settings = {1, idleMs, intervalMs};
    DWORD returned = 0;
    // Without it the connection still works; only a vanished peer lingers.
    WSAIoctl(socket, SIO_KEEPALIVE_VALS, &settings, sizeof settings, nullptr, 0, &returned, nullptr, nullptr);
}
