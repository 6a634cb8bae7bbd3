// A window in a process of its own that records the keys it is sent, as the
// typing tests need one: each key-down as "down VK SCAN TIME" (TIME the
// message's, in ms) and each character as "char CODE", appended to the file
// named on the command line.  Ctrl+V pastes "REMOTE", as a remote session
// that does not share the PC's clipboard pastes its own.  The first line,
// "ready HWND", says that the window is there and in front.  Built twice:
// as itself, and as "mstsc.exe".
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

LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        append("down " + std::to_string(wParam) + " " + std::to_string((lParam >> 16) & 0xFF) + " " +
               std::to_string(GetMessageTime()));
        if (wParam == 'V' && GetKeyState(VK_CONTROL) < 0) append("paste REMOTE");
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
