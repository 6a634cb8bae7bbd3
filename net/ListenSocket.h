#pragma once
// A socket that listens on one port on every local IPv4 interface, its
// accepts told as window messages (WSAAsyncSelect).
#include <windows.h>

#include <cstdint>

#include "../base/WinHandles.h"

// An invalid handle when the port cannot be taken.
SocketHandle listenOn(int32_t port, HWND window, UINT acceptMessage);
