#include "AddressWatch.h"

#include <winsock2.h>
#include <ws2tcpip.h>  // the IP helper's interface rows need it first
#include <iphlpapi.h>
#include <netioapi.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

void NETIOAPI_API_ interfaceChanged(void* owner, MIB_IPINTERFACE_ROW*, MIB_NOTIFICATION_TYPE) {
    PostMessageA(static_cast<HWND>(owner), AddressWatch::ChangedMessage, 0, 0);
}

void NETIOAPI_API_ addressChanged(void* owner, MIB_UNICASTIPADDRESS_ROW*, MIB_NOTIFICATION_TYPE) {
    PostMessageA(static_cast<HWND>(owner), AddressWatch::ChangedMessage, 0, 0);
}

// The default route decides which address comes first: a VPN adds its
// routes after its address.
void NETIOAPI_API_ routeChanged(void* owner, MIB_IPFORWARD_ROW2*, MIB_NOTIFICATION_TYPE) {
    PostMessageA(static_cast<HWND>(owner), AddressWatch::ChangedMessage, 0, 0);
}

// Wine takes the change notifications but never calls them.
bool notificationsNeverCome() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

// Walks when asked, one walk at a time; asks made during a walk are one
// more walk after it.  What it found waits here until the window takes it.
struct AddressWatch::Walker {
    HWND owner;
    std::function<TextArray()> list;
    std::mutex mutex;
    std::condition_variable asked;
    bool wanted = false, stopped = false;
    std::optional<TextArray> found;

    void ask() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            wanted = true;
        }
        asked.notify_one();
    }
    void run() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                asked.wait(lock, [this] { return wanted || stopped; });
                if (stopped) return;
                wanted = false;
            }
            std::optional<TextArray> addresses;
            try {
                addresses = list();
            } catch (const std::exception&) {
                continue;  // too little memory this time: the next walk tells
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (stopped) return;
                found = std::move(addresses);
            }
            PostMessageW(owner, ReadMessage, 0, 0);
        }
    }
};

// The first walk is asked for once the notifications are in place: a
// change during it is walked again.
AddressWatch::AddressWatch(HWND owner, std::function<TextArray()> list)
    : owner_(owner), walker_(std::make_shared<Walker>()) {
    walker_->owner = owner;
    walker_->list = std::move(list);
    try {
        std::thread([walker = walker_] { walker->run(); }).detach();
        threaded_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: each walk is the window's.
    }
    if (NotifyIpInterfaceChange(AF_INET, &interfaceChanged, owner, FALSE, &interfaces_) != NO_ERROR)
        interfaces_ = nullptr;
    if (NotifyUnicastIpAddressChange(AF_INET, &addressChanged, owner, FALSE, &addresses_) != NO_ERROR)
        addresses_ = nullptr;
    if (NotifyRouteChange2(AF_INET, &routeChanged, owner, FALSE, &routes_) != NO_ERROR) routes_ = nullptr;
    polling_ = !interfaces_ || !addresses_ || !routes_ || notificationsNeverCome();
    if (polling_) SetTimer(owner_, TimerId, PollMs, nullptr);
    walk();
}

// Cancelling waits for a callback under way: none comes after.  A walk
// under way finishes on its own and tells nobody.
AddressWatch::~AddressWatch() {
    if (interfaces_) CancelMibChangeNotify2(interfaces_);
    if (addresses_) CancelMibChangeNotify2(addresses_);
    if (routes_) CancelMibChangeNotify2(routes_);
    KillTimer(owner_, TimerId);
    {
        const std::lock_guard<std::mutex> lock(walker_->mutex);
        walker_->stopped = true;
    }
    walker_->asked.notify_one();
}

void AddressWatch::onChanged() {
    if (soon_) return;
    soon_ = SetTimer(owner_, TimerId, SettleMs, nullptr) != 0;
}

void AddressWatch::walk() {
    if (threaded_) {
        walker_->ask();
        return;
    }
    try {
        TextArray addresses = walker_->list();
        const std::lock_guard<std::mutex> lock(walker_->mutex);
        walker_->found = std::move(addresses);
    } catch (const std::exception&) {
        return;  // too little memory this time: the next walk tells
    }
    PostMessageW(owner_, ReadMessage, 0, 0);
}

void AddressWatch::onTimer() {
    walk();
    if (soon_) {
        soon_ = false;
        if (!polling_) KillTimer(owner_, TimerId);
    }
    if (polling_) SetTimer(owner_, TimerId, PollMs, nullptr);
}

std::optional<TextArray> AddressWatch::takeRead() {
    const std::lock_guard<std::mutex> lock(walker_->mutex);
    std::optional<TextArray> found = std::move(walker_->found);
    walker_->found.reset();
    return found;
}
