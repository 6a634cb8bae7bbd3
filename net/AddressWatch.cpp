#include "AddressWatch.h"

#include <winsock2.h>
#include <ws2tcpip.h>  // the IP helper's interface rows need it first
#include <iphlpapi.h>
#include <netioapi.h>

namespace {

void NETIOAPI_API_ interfaceChanged(void* owner, MIB_IPINTERFACE_ROW*, MIB_NOTIFICATION_TYPE) {
    PostMessageA(static_cast<HWND>(owner), AddressWatch::ChangedMessage, 0, 0);
}

void NETIOAPI_API_ addressChanged(void* owner, MIB_UNICASTIPADDRESS_ROW*, MIB_NOTIFICATION_TYPE) {
    PostMessageA(static_cast<HWND>(owner), AddressWatch::ChangedMessage, 0, 0);
}

}  // namespace

// Without the notifications the poll still tells, a little later.
AddressWatch::AddressWatch(HWND owner) : owner_(owner) {
    if (NotifyIpInterfaceChange(AF_INET, &interfaceChanged, owner, FALSE, &interfaces_) != NO_ERROR)
        interfaces_ = nullptr;
    if (NotifyUnicastIpAddressChange(AF_INET, &addressChanged, owner, FALSE, &addresses_) != NO_ERROR)
        addresses_ = nullptr;
    SetTimer(owner_, TimerId, PollMs, nullptr);
}

// Cancelling waits for a callback under way: none comes after.
AddressWatch::~AddressWatch() {
    if (interfaces_) CancelMibChangeNotify2(interfaces_);
    if (addresses_) CancelMibChangeNotify2(addresses_);
    KillTimer(owner_, TimerId);
}

void AddressWatch::onChanged() {
    if (soon_) return;
    soon_ = true;
    SetTimer(owner_, TimerId, SettleMs, nullptr);
}

void AddressWatch::onTimer() {
    if (!soon_) return;
    soon_ = false;
    SetTimer(owner_, TimerId, PollMs, nullptr);
}
