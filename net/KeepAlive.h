#pragma once
// TCP keep-alive on a connection: a peer that vanished without a word (its
// power or its Wi-Fi gone) is found, and the connection ends through the
// usual close.
#include <winsock2.h>

void turnOnKeepAlive(SOCKET socket, ULONG idleMs, ULONG intervalMs);
