#pragma once
// Tells the owner window when the host's addresses may have changed: by
// Windows' notification of a change of the IP interfaces, which comes on a
// thread of the system's and is posted on, and by a light poll besides,
// for systems where the notification is missing or never comes.
#include "../base/MainWindowIds.h"
#include "../base/WinHandles.h"

class AddressWatch {
public:
    static constexpr UINT ChangedMessage = MainWindowIds::AddressesChanged;
    static constexpr UINT_PTR TimerId = MainWindowIds::AddressPollTimer;
    static constexpr UINT PollMs = 3000;

    explicit AddressWatch(HWND owner);
    ~AddressWatch();
    AddressWatch(const AddressWatch&) = delete;
    AddressWatch& operator=(const AddressWatch&) = delete;

private:
    HWND owner_;
    HANDLE notification_ = nullptr;  // cancelled before the owner goes
};
