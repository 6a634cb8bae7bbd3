#pragma once
// One copy of the program per Windows session.  A second start finds the
// first by a named mutex in the session's namespace, asks its main window to
// come back, and ends.
#include "../base/MainWindowIds.h"
#include "../base/WinHandles.h"
#include "InstanceRule.h"

class SingleInstance {
public:
    // The message the first copy's main window gets: show yourself.
    static constexpr UINT ShowMessage = MainWindowIds::ShowRequest;

    SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    OtherCopy other() const { return other_; }
    // Brings the other copy's window back; it may take the foreground.
    void wakeTheOther(const wchar_t* mainWindowClass) const;

private:
    KernelHandle mutex_;  // held until the process ends
    OtherCopy other_ = OtherCopy::None;
};
