#pragma once
// Tells the owner window when the host's addresses may have changed: by
// Windows' notifications of a change of the IP interfaces and of their
// addresses, which come on a thread of the system's and are posted on, and
// by a light poll besides, for systems where they are missing or never
// come.  A burst of notifications (a VPN or a virtual adapter coming up)
// is looked at once, a moment after it began.
#include "../base/MainWindowIds.h"
#include "../base/WinHandles.h"

class AddressWatch {
public:
    static constexpr UINT ChangedMessage = MainWindowIds::AddressesChanged;
    static constexpr UINT_PTR TimerId = MainWindowIds::AddressPollTimer;
    static constexpr UINT PollMs = 3000;
    static constexpr UINT SettleMs = 250;

    explicit AddressWatch(HWND owner);
    // ChangedMessage: the look is brought forward, once for the burst.
    void onChanged();
    // The timer's tick: the caller looks now; the poll goes on.
    void onTimer();
    ~AddressWatch();
    AddressWatch(const AddressWatch&) = delete;
    AddressWatch& operator=(const AddressWatch&) = delete;

private:
    HWND owner_;
    HANDLE interfaces_ = nullptr, addresses_ = nullptr;  // cancelled before the owner goes
    bool soon_ = false;
};
