#pragma once
// The main window's timer ids and private messages, every one of them: the
// parts that set a timer on the window or post to it take theirs from here,
// so that no two can clash.  A second copy of the program posts ShowRequest,
// so its value stays as it is.
#include <windows.h>

namespace MainWindowIds {

enum Timer : UINT_PTR {
    DeliveryTimer = 2,     // the scan path's waits (DesktopTyping)
    GatheringTimer = 3,    // long codes gathered from their pieces
    ListenRetryTimer = 4,  // a port that could not be taken
    ListTimer = 6,         // the history, a moment after each outcome
    AddressPollTimer = 7,  // the host's addresses, looked at again
};

inline constexpr UINT TrayCallback = WM_APP + 0x64;    // the notification-area entry
inline constexpr UINT ResumeDelivery = WM_APP + 0x66;  // the next scan, after the read that freed the slot
inline constexpr UINT LogFlush = WM_APP + 0x67;        // the scan log's lines, after the message that settled them
inline constexpr UINT ShowRequest = WM_APP + 0x69;     // a second start: show yourself
inline constexpr UINT LogStateChanged = WM_APP + 0x6A; // the scan log's writer: wParam failing, lParam lines lost
inline constexpr UINT AddressesChanged = WM_APP + 0x6B; // Windows reports a change of the IP interfaces
inline constexpr UINT LineRoom = WM_APP + 0x6C;        // the scans' queue has room for held senders' lines
inline constexpr UINT AddressesRead = WM_APP + 0x6D;   // the host's addresses, walked on the watch's thread

}  // namespace MainWindowIds
