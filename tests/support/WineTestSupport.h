#pragma once
// What the Windows tests share: waiting with a deadline while the thread's
// messages are served, temporary folders, loopback clients, and windows of
// the test's own that hold the keyboard focus.
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/WinHandles.h"
#include "base/WindowClass.h"

// The folder of this test or benchmark executable: the program under test
// and the helper programs are built beside it.
std::string binDirectory();

// Serves this thread's messages until condition holds or the deadline passes.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

// Serves what is queued now (for at most 20 ms), without waiting.
void pumpMessages();

// A fresh folder under the temporary directory, removed with its content.
class TempFolder {
public:
    explicit TempFolder(std::string_view nameSuffix = "");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "\\" + std::string(name); }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view content);
bool fileExists(const std::string& path);

// Windows Sockets for the test process.
void startSockets();

// A blocking TCP client of 127.0.0.1, from 127.0.0.1 or another loopback
// address (127.0.0.2, ...), which the program sees as another device.
class TestClient {
public:
    explicit TestClient(int port, const char* from = nullptr);
    bool connected() const { return connected_; }
    int localPort() const;
    bool sendAll(std::string_view bytes);
    void close() { socket_.reset(); }
    void reset();  // abortive close: the peer sees a reset
    SOCKET get() const { return socket_.get(); }
    // Blocks until the peer closes (true) or an error or time-out (false).
    bool waitForPeerClose(DWORD timeoutMs = 10000);

private:
    SocketHandle socket_;
    bool connected_ = false;
};

// What a StreamingPeer sends, and for how long at most.
struct StreamLimits {
    std::size_t chunkBytes = 256 * 1024;
    uint64_t totalBytes = UINT64_MAX;
    DWORD milliseconds = INFINITE;
    char fill = 'S';
    const char* from = nullptr;  // as TestClient's
    std::size_t lineBytes = 0;   // a line break after each so many bytes of fill; 0: none
};

// A peer that sends from a thread of its own, chunk after chunk, as fast as
// the socket takes them: until it has sent `totalBytes`, `milliseconds` have
// passed, a send fails or it is stopped.  The thread keeps what it uses
// itself, so a thread that outlives the object writes into nothing freed.
class StreamingPeer {
public:
    explicit StreamingPeer(int port, const StreamLimits& limits = {});
    ~StreamingPeer() { stop(); }
    StreamingPeer(const StreamingPeer&) = delete;
    StreamingPeer& operator=(const StreamingPeer&) = delete;
    uint64_t sent() const { return state_->sent; }
    bool done() const { return state_->done; }
    // Tells the thread to end and waits for it; false if it did not end.
    bool stop(DWORD timeoutMs = 30000);

private:
    struct State {
        int port;
        StreamLimits limits;
        std::string from;
        std::atomic<uint64_t> sent{0};
        std::atomic<bool> stopping{false}, done{false};
    };
    static DWORD WINAPI run(void* state);
    std::shared_ptr<State> state_;
    KernelHandle thread_;
};

// True when a listening socket could be bound to the port right now.
bool portIsFree(int port);

// A listening socket on the port, as another program holding it would have.
SocketHandle takePort(int port);

// Waits until `holds` has been true for 300 ms on end; `regain` runs each
// time it is not.
bool waitUntilHeld(const std::function<bool()>& holds, const std::function<void()>& regain);

// Brings a top-level window to the front with focus on `focus` (itself or a
// child) and waits until the focus has held: without a window manager the
// foreground can still move after the call.
bool holdFocus(HWND window, HWND focus);
// Waits, without acting, until `window` (another program's, say) has held the
// foreground for a while.
bool foregroundHolds(HWND window);
// Waits until the foreground, whichever window has it, has stopped moving:
// after a window is hidden the shell may still take it a moment later.
bool foregroundSettles();

// A top-level window of the test's own that takes the focus and tells each
// key event it receives (WM_KEYDOWN or WM_KEYUP, and the virtual key).
class KeyWindow {
public:
    using Listener = std::function<void(UINT message, WPARAM key)>;
    explicit KeyWindow(Listener listener);
    KeyWindow(const KeyWindow&) = delete;
    KeyWindow& operator=(const KeyWindow&) = delete;
    bool takeFocus() { return holdFocus(window_.get(), window_.get()); }

private:
    static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM);
    Listener listener_;
    WindowHandle window_;
};

// A top-level window of the test's own with a multi-line edit control that
// has the keyboard focus; Enter and Tab land in it as "\r\n" and "\t".  A
// Unicode edit takes typed characters exactly; an ANSI one receives them
// through the keyboard layout's code page.
class FocusedEdit {
public:
    explicit FocusedEdit(bool unicode = false);
    ~FocusedEdit();
    FocusedEdit(const FocusedEdit&) = delete;
    FocusedEdit& operator=(const FocusedEdit&) = delete;
    // Brings the window to the front and waits until the focus has held.
    bool takeFocus();
    std::string text() const;
    void clear();
    HWND edit() const { return edit_; }

private:
    WindowHandle window_;
    HWND edit_ = nullptr;
};

// Another thread holds the clipboard open, as another program would, until
// released or destroyed.
class ClipboardHolder {
public:
    ClipboardHolder();
    ~ClipboardHolder() { release(); }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;
    bool held() const { return held_; }
    void release();

private:
    static DWORD WINAPI hold(void* self);
    KernelHandle opened_, release_, thread_;
    bool held_ = false;
};

std::wstring toWide(std::string_view gbk);
std::string clipboardText(bool* available = nullptr);
std::wstring clipboardUnicodeText();
