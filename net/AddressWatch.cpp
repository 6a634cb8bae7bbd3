#include "AddressWatch.h"

#include <winsock2.h>
#include <ws2tcpip.h>  // the IP helper's interface rows need it first
#include <iphlpapi.h>
#include <netioapi.h>

namespace {

void NETIOAPI_API_ interfaceChanged(void* owner, MIB_IPINTERFACE_ROW*, MIB_NOTIFICATION_TYPE) {
    PostMessageA(static_cast<HWND>(owner), AddressWatch::ChangedMessage, 0, 0);
}

}  // namespace

AddressWatch::AddressWatch(HWND owner) : owner_(owner) {
    // Without the notification the poll still tells, a little later.
    if (NotifyIpInterfaceChange(AF_INET, &interfaceChanged, owner, FALSE, &notification_) != NO_ERROR)
        notification_ = nullptr;
    SetTimer(owner_, TimerId, PollMs, nullptr);
}

// Cancelling waits for a callback under way: none comes after.
AddressWatch::~AddressWatch() {
    if (notification_) CancelMibChangeNotify2(notification_);
    KillTimer(owner_, TimerId);
}
