// A window in a process of its own that records the keys it is sent, as the
// typing tests need one: each key-down as "down VK SCAN TIME" (TIME the
// message's, in ms), each key-up as "up VK SCAN TIME", and each character as
// "char CODE", appended to the file named on the command line.  Ctrl+V
// pastes the clipboard's text, read as an editor reads it, each unit a
// "char".  Built a second time as "mstsc.exe" (REMOTE_SESSION), where
// Ctrl+V pastes "REMOTE", as a remote session that does not share the PC's
// clipboard pastes its own.  The first line, "ready HWND", says that the
// window is there and in front.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string logPath;

// The test reads the file meanwhile, and while it has it open the file
// cannot be opened here: a line waits for it rather than being lost.
void append(const std::string& line) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (FILE* file = std::fopen(logPath.c_str(), "ab")) {
            std::fputs((line + "\n").c_str(), file);
            std::fclose(file);
            return;
        }
        Sleep(1);
    }
}

#ifdef REMOTE_SESSION
void paste(HWND) { append("paste REMOTE"); }
#else
// Another program may hold the clipboard a moment: tried again, as editors do.
void paste(HWND window) {
    bool opened = false;
    for (int tries = 0; tries < 100 && !(opened = OpenClipboard(window)); ++tries) Sleep(10);
    if (!opened) return;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            for (const wchar_t* unit = text; *unit; ++unit) append("char " + std::to_string(*unit));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
}
#endif

LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        append("down " + std::to_string(wParam) + " " + std::to_string((lParam >> 16) & 0xFF) + " " +
               std::to_string(GetMessageTime()));
        if (wParam == 'V' && GetKeyState(VK_CONTROL) < 0) paste(window);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        append("up " + std::to_string(wParam) + " " + std::to_string((lParam >> 16) & 0xFF) + " " +
               std::to_string(GetMessageTime()));
        return 0;
    case WM_CHAR:
        if (GetKeyState(VK_CONTROL) >= 0 || wParam >= 0x20) append("char " + std::to_string(wParam));
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    logPath = commandLine;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"TestKeyRecorder";
    RegisterClassW(&wc);
    const HWND window = CreateWindowExW(0, wc.lpszClassName, L"recorder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300,
                                        200, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    SetForegroundWindow(window);
    SetFocus(window);
    append("ready " + std::to_string(reinterpret_cast<uintptr_t>(window)));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
