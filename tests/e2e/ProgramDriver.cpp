/*
 * Copies the built program into a fresh temporary folder, optionally with a settings file, starts
 * it there and waits until its main window is found among the process's top-level windows.
 * Controls are located by their 96-DPI client position, scaled by the main window's width, and the
 * history is read through list box messages. Most waits poll through waitUntil until a deadline. A
 * process still running when its Program is destroyed is terminated, and the test fails if it has
 * not ended 20 s later.
 */
#include "ProgramDriver.h"

#include <psapi.h>

#include <algorithm>

#include "config/ConfigRules.h"

std::string builtProgramPath() { return binDirectory() + "\\" PROGRAM_EXE; }

// The keys follow a line break, so they stand on lines of their own even when the default content
// does not end with one.
std::string settingsWith(std::string_view keys) { return std::string(DefaultConfigContent) + "\r\n" + std::string(keys); }

// Each line's text after its last comma, or the whole line when it has no comma (npos + 1 is 0).
// For example, "a,b,12\r\nc" gives "12\nc\n", and a trailing "\r\n" adds no empty line because
// start then reaches the content's size.
std::string codesOf(const std::string& content) {
    std::string codes;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find("\r\n", start);
        // On the last line end is npos, so end - start is huge and substr takes the rest.
        const std::string line = content.substr(start, end - start);
        codes += line.substr(line.rfind(',') + 1) + "\n";
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return codes;
}

namespace {

constexpr POINT HistoryList = {11, 154};  // the history's place at 96 DPI

struct Search {
    DWORD processId;
    const char* className;
    bool visibleOnly;
    HWND found = nullptr;
};

// Returning FALSE ends EnumWindows at the first match. Class names longer than 63 characters are
// cut and so never match.
BOOL CALLBACK findByClass(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == search->processId && (!search->visibleOnly || IsWindowVisible(window)) &&
        std::string(className) == search->className) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// If the copy fails, nothing is started and started() stays false.
Program::Program(std::optional<std::string> settings, const std::string& arguments) {
    const std::string exe = folder_.file(PROGRAM_EXE);
    if (!CopyFileA(builtProgramPath().c_str(), exe.c_str(), FALSE)) return;
    if (settings) writeFile(folder_.file("WLconfig.ini"), *settings);
    start(exe, folder_.path(), arguments);
}

// The private constructor starts nothing, so start() can run the copy that already stands in the
// caller's folder.
std::unique_ptr<Program> Program::startIn(const std::string& folder) {
    std::unique_ptr<Program> program(new Program(StartsNothing{}));
    program->start(folder + "\\" PROGRAM_EXE, folder);
    return program;
}

void Program::start(const std::string& exe, const std::string& folder, const std::string& arguments) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    // The folder becomes the process's current directory.
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process_))
        return;
    // A program asked to start in the notification area shows no window.
    const bool hidden = !arguments.empty();
    // The wait also ends when the process exits, as a second copy does. After 30 s with no window,
    // mainWindow_ stays null.
    waitUntil([&] {
        mainWindow_ = findWindow("WenloMainWindow", !hidden);
        return mainWindow_ != nullptr || !running();
    }, 30000);
}

Program::~Program() {
    if (process_.hProcess) {
        if (running()) {
            TerminateProcess(process_.hProcess, 1);
            // One left running would hold the ports, and the session, after the suite.
            if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0)
                ADD_FAILURE() << "the program did not end within 20 s of being terminated";
        }
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
}

// True only if the process has ended within waitForExit's default 20 s.
bool Program::terminate() {
    if (running()) TerminateProcess(process_.hProcess, 1);
    return waitForExit();
}

// STILL_ACTIVE while the process runs, and also when none was ever started.
DWORD Program::exitCode() const {
    DWORD code = STILL_ACTIVE;
    if (process_.hProcess) GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

HWND Program::findWindow(const char* className, bool visibleOnly) const {
    Search search{process_.dwProcessId, className, visibleOnly};
    EnumWindows(findByClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Width 499 turns (82, 56) into (103, 70) through MulDiv's rounding, and y is scaled by the same
// ratio. An exact top-left match wins at once; otherwise the first child that contains the point
// is used.
HWND Program::control(int x, int y) const {
    // On a screen of another DPI the layout is scaled: the window's width
    // tells by how much (it is 399 pixels at 96 DPI).
    RECT window;
    GetWindowRect(mainWindow_, &window);
    const int width = window.right - window.left;
    if (width > 0 && width != 399) {
        x = MulDiv(x, width, 399);
        y = MulDiv(y, width, 399);
    }
    HWND holding = nullptr;
    for (HWND child = GetWindow(mainWindow_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect;
        GetWindowRect(child, &rect);
        // Converts the child's screen rectangle into the main window's client coordinates.
        MapWindowPoints(nullptr, mainWindow_, reinterpret_cast<POINT*>(&rect), 2);
        if (rect.left == x && rect.top == y) return child;
        if (!holding && x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) holding = child;
    }
    return holding;
}

std::optional<DWORD> Program::slowestAnswerUntil(const std::function<bool()>& condition) const {
    DWORD slowest = 0;
    const bool came = waitUntil([&] {
        const DWORD before = GetTickCount();
        DWORD_PTR result = 0;
        // Each poll times one WM_NULL round trip; the 5 s timeout caps a hung window's figure near
        // 5000 ms.
        SendMessageTimeoutW(mainWindow_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
        slowest = std::max(slowest, GetTickCount() - before);
        return condition();
    });
    return came ? std::optional(slowest) : std::nullopt;
}

std::vector<std::wstring> Program::history() const {
    const HWND list = control(HistoryList.x, HistoryList.y);
    std::vector<std::wstring> items;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The extra character is room for the terminator; the resize then keeps only the length
        // LB_GETTEXT reports.
        std::wstring item(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        item.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
        items.push_back(item);
    }
    return items;
}

// The four clicks at (5, 5) of the list's client area land on the first row, in the message order
// of a real double-click.
void Program::copyFirstHistoryEntry() const {
    const HWND list = control(HistoryList.x, HistoryList.y);
    const LPARAM firstRow = MAKELPARAM(5, 5);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, firstRow);
    PostMessageW(list, WM_LBUTTONUP, 0, firstRow);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, firstRow);
    PostMessageW(list, WM_LBUTTONUP, 0, firstRow);
}

std::vector<std::wstring> Program::historyOf(std::size_t count) const {
    std::vector<std::wstring> items;
    // The assignment keeps the last reading, so on timeout the caller gets the shorter history.
    waitUntil([&] { return (items = history()).size() >= count; });
    return items;
}

bool Program::waitForExit(DWORD timeoutMs) {
    return waitUntil([&] { return !running(); }, timeoutMs);
}

ProcessStats Program::stats() const {
    ProcessStats stats;
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process_.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        // Wine leaves PrivateUsage at 0; the commit charge is its nearest figure.
        stats.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
        stats.peakCommit = memory.PeakPagefileUsage;
    }
    GetProcessHandleCount(process_.hProcess, &stats.handles);
    return stats;
}

bool Program::hasLoaded(const char* library) const {
    HMODULE modules[512];
    DWORD size = 0;
    // size is the byte count the whole module list needs, so the loop is capped at the array's 512
    // entries.
    if (!EnumProcessModules(process_.hProcess, modules, sizeof modules, &size)) return false;
    for (DWORD i = 0; i < std::min<DWORD>(size / sizeof(HMODULE), std::size(modules)); ++i) {
        char name[MAX_PATH] = {};
        if (GetModuleBaseNameA(process_.hProcess, modules[i], name, sizeof name) && lstrcmpiA(name, library) == 0)
            return true;
    }
    return false;
}

// Each attempt scans to port 1223 and then waits up to 1 s for a new entry, repeating for 30 s.
// Any growth past the count taken beforehand counts as success.
bool Program::scanUntilListed(std::string_view bytes, const char* from) {
    const std::size_t before = history().size();
    return waitUntil([&] {
        sendScan(1223, bytes, from);
        return waitUntil([&] { return history().size() > before; }, 1000);
    }, 30000);
}

bool Program::running() const {
    // A zero wait only checks the handle; it is signalled once the process has ended.
    return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

void ProgramSuite::SetUp() {
    startSockets();
    ASSERT_TRUE(waitUntil([] { return portIsFree(1223) && portIsFree(1224); }, 20000))
        << "the program's ports are taken by something else";
}

HWND waitForQuestion(const Program& program) {
    HWND box = nullptr;
    // "#32770" is the system's dialog class, which message boxes use.
    waitUntil([&] { return (box = program.findWindow("#32770")) != nullptr; }, 20000);
    return box;
}

// The button id goes in wParam, as the box's own button sends it.
void answer(HWND box, int button) { PostMessageW(box, WM_COMMAND, button, 0); }

std::wstring windowTextOf(HWND window) {
    DWORD_PTR length = 0;
    // With SMTO_ABORTIFHUNG a hung window leaves length at 0, giving an empty text.
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    std::wstring text(length + 1, L'\0');
    // This call overwrites length with the count actually copied, which the resize then applies.
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        5000, &length);
    text.resize(length);
    return text;
}

bool isChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool sendScan(int port, std::string_view bytes, const char* from) {
    TestClient phone(port, from);
    // False when the connection fails, without trying to send.
    return phone.connected() && phone.sendAll(bytes);
}

bool closeAndConfirm(Program& program) {
    PostMessageW(program.mainWindow(), WM_CLOSE, 0, 0);
    const HWND box = waitForQuestion(program);
    // False when no question appeared within 20 s.
    if (!box) return false;
    answer(box, IDOK);
    return program.waitForExit();
}
