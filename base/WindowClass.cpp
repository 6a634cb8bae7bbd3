/*
 * Small helpers for the program's Unicode windows: one-time class registration, reading window
 * text in both encodings, reading the modifier keys, and tying a window to its owning object and
 * procedure.
 */
#include "WindowClass.h"

void registerWindowClass(const wchar_t* name, HBRUSH background) {
    WNDCLASSW wc = {};
    // A class that already exists is left as it is, so the background of the first registration is
    // the one that stays.
    if (GetClassInfoW(GetModuleHandleW(nullptr), name, &wc)) return;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

Text windowText(HWND window) {
    // One extra char for the terminator, which GetWindowTextA always writes; the resize then trims
    // to the count it returns, which is 0 on failure.
    Text text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

UiText windowUiText(HWND window) {
    UiText text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool noModifierDown() {
    // GetKeyState's result has its high bit set while a key is down, which makes the SHORT
    // negative; zero or more means up.
    return GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
}

void attachWindow(HWND window, void* self, WNDPROC procedure) {
    // The owner is stored before the procedure is swapped in, so the first message the new
    // procedure gets already finds self.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
}

WindowHandle messageWindow(const wchar_t* className, void* self, WNDPROC procedure) {
    registerWindowClass(className);
    // WS_POPUP: a window of style 0 is given a caption, whose metrics Windows
    // works out at creation for nothing (about 1 ms each under Wine).
    WindowHandle window(CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr));
    // A failed creation returns an empty handle and ties nothing.
    if (window) attachWindow(window.get(), self, procedure);
    return window;
}

UiText classNameOf(HWND window) {
    wchar_t name[64];
    const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    // GetClassNameW returns 0 on failure, which gives an empty name; longer names are cut to the
    // 64-char buffer.
    return UiText(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}
