#include "SingleInstance.h"

SingleInstance::SingleInstance() {
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\WenloScanner.SingleInstance");
    // A mutex that cannot be made (odd rights) does not keep the program from running.
    another_ = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    mutex_.reset(mutex);
}

void SingleInstance::wakeTheOther(const char* mainWindowClass) const {
    const HWND other = FindWindowA(mainWindowClass, nullptr);
    if (!other) return;  // still starting, or closing: nothing to bring back
    DWORD otherProcess = 0;
    GetWindowThreadProcessId(other, &otherProcess);
    // The user just started this copy: it may hand the foreground on.
    AllowSetForegroundWindow(otherProcess);
    PostMessageA(other, ShowMessage, 0, 0);
}
