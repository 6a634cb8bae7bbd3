#pragma once
// The two steps every window of the program's own takes: its class is
// registered once, and once created the window is tied to the object that
// handles it (GWLP_USERDATA), with that object's procedure.  Every window is
// a Unicode one: what it shows reads the same on any code page.
#include <windows.h>

#include "Text.h"
#include "WinHandles.h"

// Registers a class with DefWindowProcW as its procedure; a second call for
// the same name does nothing.
void registerWindowClass(const wchar_t* name, HBRUSH background = nullptr);

// Ties a created window to self and gives it procedure; from then on the
// procedure finds self with windowOwner<T>(window).
void attachWindow(HWND window, void* self, WNDPROC procedure);

template <typename T>
T* windowOwner(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Runs a handler of a message from Windows.  Nothing may unwind into the
// system, which would end the program: a handler that fails (too little
// memory) does no more, and the message is answered with `failed`.
template <typename Handler>
LRESULT guarded(Handler&& handler, LRESULT failed = 0) noexcept {
    try {
        return handler();
    } catch (...) {
        return failed;
    }
}

// A message-only window of its own class, tied to self: what sockets and
// timers tell a part of the program arrives there, on the window thread.
// None when it cannot be made.
WindowHandle messageWindow(const wchar_t* className, void* self, WNDPROC procedure);

// Unties a window that is being destroyed from its object.
inline void detachWindow(HWND window) { SetWindowLongPtrW(window, GWLP_USERDATA, 0); }

// An edit box's content as bytes of the ANSI code page: what the settings
// file put there, and what the user typed, as the scan path reads it.
Text windowText(HWND window);
// A window's text as it shows it: a label's caption.
UiText windowUiText(HWND window);

// True when neither Ctrl, Shift nor Alt is down: Esc closes only then.
bool noModifierDown();

// The class name of a window, for the program's own windows found among others.
UiText classNameOf(HWND window);
