/*
 * Gives the Windows tests their shared helpers: waits that keep this thread's messages served,
 * temporary folders removed with their content, loopback TCP clients, a peer that streams from its
 * own thread, windows that hold the keyboard focus, and a clipboard held open from another thread.
 * waitUntil calls pumpMessages before each check, and waitUntilHeld builds on waitUntil for the
 * focus and foreground waits. Each socket helper calls startSockets first. StreamingPeer and its
 * thread share one heap State through a shared_ptr, so either may end first.
 */
#include "WineTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/ExecutablePath.h"

std::string binDirectory() {
    // The folder is everything before the last backslash; with no backslash, rfind gives npos and
    // substr returns the whole path.
    const std::string path = executablePath();
    return path.substr(0, path.rfind('\\'));
}

bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Messages are served before each check so the condition sees what the dispatched messages
        // changed; even a zero timeout checks once.
        pumpMessages();
        if (condition()) return true;
        const ULONGLONG now = GetTickCount64();
        // Tested after the condition, so a condition that turns true at the deadline still counts
        // as met. The wait below is at most 10 ms: with 25 ms left it waits 10, with 4 left it
        // waits 4.
        if (now >= deadline) return false;
        // Wakes for any message or after a short while, to look again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10)),
                                  QS_ALLINPUT);
    }
}

void pumpMessages() {
    // Bounded in time, not only in count: a peer that streams to a listener of
    // this thread keeps a notification queued without end, and each one reads
    // up to a buffer's worth, so ten thousand of them can take seconds on a
    // fast machine, past the caller's deadline.  Wide, so that characters
    // typed into a Unicode window reach it as they were sent.
    const ULONGLONG until = GetTickCount64() + 20;
    MSG msg;
    // The loop ends at whichever comes first: 10000 messages served, 20 ms passed, or an empty
    // queue.
    for (int served = 0; served < 10000 && GetTickCount64() < until && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
         ++served) {
        // Turns key messages into character messages, which is how keys typed into the edit
        // controls become text.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

namespace {

// Depth first: RemoveDirectoryA removes only empty folders, so the children go first. Each failure
// is ignored.
void removeTree(const std::string& path) {
    WIN32_FIND_DATAA found;
    FindHandle search(FindFirstFileA((path + "\\*").c_str(), &found));
    if (search) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(child);
            } else {
                // Clears attributes such as read-only so that DeleteFileA may remove the file.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search.get(), &found));
    }
    // The search handle is closed before the folder itself is removed, so no handle of this
    // function is still open in it.
    search.reset();
    RemoveDirectoryA(path.c_str());
}

}  // namespace

TempFolder::TempFolder(std::string_view nameSuffix) {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static unsigned counter = 0;
    for (;;) {
        char name[64];
        // The counter is static and shared by every TempFolder in the process; the loop moves past
        // any name that already exists, e.g. a folder left behind by an earlier run with the same
        // process id.
        std::snprintf(name, sizeof name, "wenlo-%lu-%u", GetCurrentProcessId(), ++counter);
        path_ = std::string(base) + name + std::string(nameSuffix);
        if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    }
}

TempFolder::~TempFolder() { removeTree(path_); }

std::string readFile(const std::string& path) {
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // A missing or unreadable file reads as an empty string, the same as an empty file.
    if (!file) return {};
    std::string content;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
    return content;
}

void writeFile(const std::string& path, std::string_view content) {
    // CREATE_ALWAYS truncates an existing file; if it cannot be opened, nothing is written and
    // nothing is reported.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file) WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
}

// Directories count too: any attributes at all mean the path exists.
bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void startSockets() {
    // A function-local static, so WSAStartup runs once per process even when several threads make
    // clients.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

TestClient::TestClient(int port, const char* from) {
    startSockets();
    socket_.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (from) {
        sockaddr_in source = {};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = inet_addr(from);
        // Binding first fixes the source address; if the bind fails, the constructor returns with
        // connected_ still false.
        if (bind(socket_.get(), reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) return;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    connected_ = socket_ && connect(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

int TestClient::localPort() const {
    sockaddr_in address = {};
    int length = sizeof address;
    // If getsockname fails, the zeroed address yields port 0.
    getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

bool TestClient::sendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        // Sends at most 1 MiB per call; partial sends advance the view, and the first error or
        // zero return gives false.
        const int sent = send(socket_.get(), bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)), 0);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

StreamingPeer::StreamingPeer(int port, const StreamLimits& limits) : state_(std::make_shared<State>()) {
    state_->port = port;
    state_->limits = limits;
    if (limits.from) state_->from = limits.from;
    // The thread gets its own heap copy of the shared_ptr, so State lives until both the object
    // and the thread have let it go.
    auto* own = new std::shared_ptr<State>(state_);
    thread_.reset(CreateThread(nullptr, 0, &StreamingPeer::run, own, 0, nullptr));
    if (!thread_) {
        delete own;
        // Without a thread nothing will set done, so it is set here and done() does not wait on
        // nothing.
        state_->done = true;
    }
}

bool StreamingPeer::stop(DWORD timeoutMs) {
    state_->stopping = true;
    // The thread looks at stopping only between chunks, so a send that blocks can hold it past the
    // timeout. With no thread at all, stop counts as stopped.
    return !thread_ || WaitForSingleObject(thread_.get(), timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI StreamingPeer::run(void* state) {
    // Takes over the heap copy made by the constructor and frees it when run returns.
    const std::unique_ptr<std::shared_ptr<State>> own(static_cast<std::shared_ptr<State>*>(state));
    State& s = **own;
    {
        // The client lives in this inner scope, so its socket is closed before done is set: done
        // means the connection has ended.
        TestClient client(s.port, s.from.empty() ? nullptr : s.from.c_str());
        std::string chunk(s.limits.chunkBytes, s.limits.fill);
        if (s.limits.lineBytes)
            for (std::size_t at = s.limits.lineBytes; at < chunk.size(); at += s.limits.lineBytes + 1) chunk[at] = '\n';
        const ULONGLONG start = GetTickCount64();
        const auto inTime = [&] {
            return s.limits.milliseconds == INFINITE || GetTickCount64() - start < s.limits.milliseconds;
        };
        while (!s.stopping && inTime() && s.sent < s.limits.totalBytes && client.sendAll(chunk)) s.sent += chunk.size();
    }
    s.done = true;
    return 0;
}

void TestClient::reset() {
    // Linger on with a zero time makes the close drop the connection with a reset instead of an
    // orderly shutdown.
    linger abortive = {1, 0};
    setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive);
    socket_.reset();
}

bool TestClient::waitForPeerClose(DWORD timeoutMs) {
    const DWORD timeout = timeoutMs;
    setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    char byte;
    const int got = recv(socket_.get(), &byte, 1, 0);
    // Zero bytes means an orderly close, and a reset counts as closed too; a byte of data or a
    // time-out gives false.
    return got == 0 || (got < 0 && WSAGetLastError() == WSAECONNRESET);
}

// The probing socket is closed again as soon as the returned handle goes out of scope.
bool portIsFree(int port) { return static_cast<bool>(takePort(port)); }

SocketHandle takePort(int port) {
    startSockets();
    SocketHandle holder(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    // The zeroed address binds on every local address.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    if (bind(holder.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(holder.get(), 1) != 0)
        holder.reset();
    return holder;
}

bool waitUntilHeld(const std::function<bool()>& holds, const std::function<void()>& regain) {
    ULONGLONG heldSince = 0;
    return waitUntil([&] {
        if (!holds()) {
            regain();
            heldSince = 0;
            return false;
        }
        // heldSince of zero means not yet holding; each lapse resets it, so 200 ms held followed
        // by a lapse still needs another full 300 ms. The overall deadline is waitUntil's default.
        if (!heldSince) heldSince = GetTickCount64();
        return GetTickCount64() - heldSince >= 300;
    });
}

bool holdFocus(HWND window, HWND focus) {
    return waitUntilHeld([&] { return GetForegroundWindow() == window && GetFocus() == focus; },
                         [&] {
                             SetForegroundWindow(window);
                             SetFocus(focus);
                         });
}

bool foregroundHolds(HWND window) {
    return waitUntilHeld([&] { return GetForegroundWindow() == window; }, [] {});
}

bool foregroundSettles() {
    HWND last = GetForegroundWindow();
    return waitUntilHeld(
        [&] {
            const HWND now = GetForegroundWindow();
            // Each sample is compared with the one before, so any move of the foreground restarts
            // the 300 ms.
            const bool same = now == last;
            last = now;
            return same;
        },
        [] {});
}

KeyWindow::KeyWindow(Listener listener) : listener_(std::move(listener)) {
    // The class is registered once per process; `this` is passed as the creation parameter, which
    // proc keeps in GWLP_USERDATA.
    static const ATOM registered = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &KeyWindow::proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "WenloKeyWindow";
        return RegisterClassA(&wc);
    }();
    (void)registered;
    window_.reset(CreateWindowExA(0, "WenloKeyWindow", "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), this));
}

LRESULT CALLBACK KeyWindow::proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    // Messages that come before WM_NCCREATE find no pointer and go only to DefWindowProcA.
    auto* self = reinterpret_cast<KeyWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && (message == WM_KEYDOWN || message == WM_KEYUP)) self->listener_(message, wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

namespace {
constexpr char FocusClass[] = "WenloTestTarget";
LRESULT CALLBACK focusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETFOCUS) {
        // Passes the focus on to the edit child, so giving the top window the focus puts typed
        // keys in the edit.
        if (const HWND edit = GetWindow(window, GW_CHILD)) SetFocus(edit);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

FocusedEdit::FocusedEdit(bool unicode) {
    static const ATOM registered = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = focusProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = FocusClass;
        return RegisterClassA(&wc);
    }();
    (void)registered;
    window_.reset(CreateWindowExA(0, FocusClass, "target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
    const DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    // Made through CreateWindowExW, the edit is a Unicode window; through CreateWindowExA it is an
    // ANSI one.
    edit_ = unicode ? CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 280, 150, window_.get(), nullptr,
                                      GetModuleHandleA(nullptr), nullptr)
                    : CreateWindowExA(0, "EDIT", "", style, 0, 0, 280, 150, window_.get(), nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
}

FocusedEdit::~FocusedEdit() = default;

bool FocusedEdit::takeFocus() { return holdFocus(window_.get(), edit_); }

std::string FocusedEdit::text() const { return windowText(edit_); }

void FocusedEdit::clear() { SetWindowTextA(edit_, ""); }

ClipboardHolder::ClipboardHolder()
    : opened_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), release_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    thread_.reset(CreateThread(nullptr, 0, &ClipboardHolder::hold, this, 0, nullptr));
    // Waits up to 10 s for the thread to report; held_ is read only after that event.
    WaitForSingleObject(opened_.get(), 10000);
}

void ClipboardHolder::release() {
    if (!thread_) return;
    SetEvent(release_.get());
    WaitForSingleObject(thread_.get(), 10000);
    thread_.reset();
}

DWORD WINAPI ClipboardHolder::hold(void* self) {
    auto* holder = static_cast<ClipboardHolder*>(self);
    // The clipboard is opened from this thread with a window of its own as owner, then kept open
    // until release or 30 s.
    const HWND owner = CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    holder->held_ = OpenClipboard(owner) != FALSE;
    SetEvent(holder->opened_.get());
    WaitForSingleObject(holder->release_.get(), 30000);
    if (holder->held_) CloseClipboard();
    DestroyWindow(owner);
    return 0;
}

std::wstring toWide(std::string_view gbk) {
    if (gbk.empty()) return {};
    std::wstring wide(gbk.size(), L'\0');
    // Each GBK byte yields at most one UTF-16 unit, so gbk.size() is room enough; a failed
    // conversion returns 0 and leaves the string empty.
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
}


namespace {

// The clipboard's text in one of its two forms; none when it holds no such
// form or cannot be opened.
template <typename Char>
std::optional<std::basic_string<Char>> clipboardString(UINT format) {
    std::optional<std::basic_string<Char>> text;
    if (OpenClipboard(nullptr)) {
        if (const HANDLE data = GetClipboardData(format)) {
            if (const auto* chars = static_cast<const Char*>(GlobalLock(data))) {
                // The text is copied up to its first null while the memory is still locked.
                text = chars;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    return text;
}

}  // namespace

std::string clipboardText(bool* available) {
    const std::optional<std::string> text = clipboardString<char>(CF_TEXT);
    // available tells a clipboard with no text apart from one whose text is empty.
    if (available) *available = text.has_value();
    return text.value_or("");
}

std::wstring clipboardUnicodeText() { return clipboardString<wchar_t>(CF_UNICODETEXT).value_or(L""); }
