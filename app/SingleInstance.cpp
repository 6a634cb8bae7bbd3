#include "SingleInstance.h"

SingleInstance::SingleInstance() {
    SetLastError(ERROR_SUCCESS);
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, "Local\\WenloScanner.SingleInstance");
    other_ = otherCopyOf(mutex != nullptr, GetLastError());
    mutex_.reset(mutex);
}

void SingleInstance::wakeTheOther(const wchar_t* mainWindowClass) const {
    const HWND other = FindWindowW(mainWindowClass, nullptr);
    if (!other) return;  // still starting, or closing: nothing to bring back
    DWORD otherProcess = 0;
    GetWindowThreadProcessId(other, &otherProcess);
    // The user just started this copy: it may hand the foreground on.
    AllowSetForegroundWindow(otherProcess);
    PostMessageA(other, ShowMessage, 0, 0);
}
