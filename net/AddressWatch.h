#pragma once
// Tells the owner window the host's addresses whenever they may have
// changed: by Windows' notifications of a change of the IP interfaces and
// of their addresses, which come on a thread of the system's and are posted
// on, and, where those never come (Wine) or cannot be had, by a light poll.
// A burst of notifications (a VPN or a virtual adapter coming up) is looked
// at once, a moment after it began.  The adapters are walked on a thread
// of the watch's own: a walk takes milliseconds, and the window thread has
// pastes to answer meanwhile.
#include <functional>
#include <memory>
#include <optional>

#include "../base/MainWindowIds.h"
#include "../base/Text.h"
#include "../base/WinHandles.h"

class AddressWatch {
public:
    static constexpr UINT ChangedMessage = MainWindowIds::AddressesChanged;
    static constexpr UINT ReadMessage = MainWindowIds::AddressesRead;  // a walk is done: take it
    static constexpr UINT_PTR TimerId = MainWindowIds::AddressPollTimer;
    static constexpr UINT PollMs = 3000;
    static constexpr UINT SettleMs = 250;

    // The first walk starts at once.  list: the walk itself.
    AddressWatch(HWND owner, std::function<TextArray()> list);
    ~AddressWatch();
    AddressWatch(const AddressWatch&) = delete;
    AddressWatch& operator=(const AddressWatch&) = delete;

    // ChangedMessage: the walk is brought forward, once for the burst.
    void onChanged();
    // The timer's tick: a walk is asked for.
    void onTimer();
    // ReadMessage: the addresses the last walk found; none if it has been
    // taken already.
    std::optional<TextArray> takeRead();

private:
    struct Walker;  // shared with its thread, which a slow walk may keep past the watch

    HWND owner_;
    void walk();

    HANDLE interfaces_ = nullptr, addresses_ = nullptr, routes_ = nullptr;  // cancelled before the owner goes
    bool polling_ = false;
    bool threaded_ = false;
    bool soon_ = false;
    std::shared_ptr<Walker> walker_;
};
