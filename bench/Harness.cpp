/*
 * Shared benchmark plumbing: a millisecond clock, the reduction of timings to a Summary, and
 * Launched, which copies a program into its own folder, starts it, finds its window and reads its
 * memory, CPU and thread counts. Stopping waits until ScanPort and DrainPort are free, so launches
 * can follow each other on the same ports.
 */
#include "Harness.h"

#include <algorithm>
#include <cstdio>
#include <tlhelp32.h>

double nowMs() {
    // The counter's frequency is read once, on the first call.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Ticks times 1000 divided by ticks per second gives milliseconds on one monotonic clock.
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void pause(DWORD ms) { waitUntil([] { return false; }, ms); }

Summary summarise(std::vector<double> values) {
    Summary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    // For an even count this is the upper middle: 4 values give index 2.
    s.median = values[values.size() / 2];
    // The min keeps the index in range: 10 values give index 9 for p90, 5 values give index 4.
    s.p90 = values[std::min(values.size() - 1, values.size() * 90 / 100)];
    s.p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    s.low = values.front();
    s.high = values.back();
    return s;
}

std::string spread(const Summary& s) {
    char text[96];
    std::snprintf(text, sizeof text, "range %.2f-%.2f", s.low, s.high);
    return text;
}

Launched::Launched(const std::string& exe, const std::string& arguments, const std::string& settings) {
    const std::string copy = folder_.file(exe);
    // An empty settings string writes no file, so the program starts without one in its folder.
    if (!settings.empty()) writeFile(folder_.file("WLconfig.ini"), settings);
    CopyFileA((binDirectory() + "\\" + exe).c_str(), copy.c_str(), FALSE);
    std::string commandLine = "\"" + copy + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startedAt = nowMs();
    // CreateProcessA needs a writable command line, hence data(); the copy's folder becomes the
    // process's current directory.
    CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.path().c_str(),
                   &startup, &process_);
}

Launched::~Launched() { stop(); }

void Launched::stop() {
    // process_ is cleared below, so a second call (for example from the destructor after stop())
    // returns here.
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 20000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
    // The ports must be free again before the next one starts.
    waitUntil([] { return portIsFree(ScanPort) && portIsFree(DrainPort); }, 20000);
}

HWND Launched::waitForWindow() {
    HWND found = nullptr;
    // If no window shows within 30 s the result is null, and visibleAt is set even then.
    const double deadline = nowMs() + 30000;
    while (!found && nowMs() < deadline) {
        found = visibleWindow();
        if (!found) Sleep(1);
    }
    visibleAt = nowMs();
    return found;
}

namespace {

struct WindowSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK visibleTopLevelOf(HWND window, LPARAM search) {
    auto* s = reinterpret_cast<WindowSearch*>(search);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // Only visible, unowned top-level windows of the launched process count; returning TRUE keeps
    // the search going.
    if (pid != s->pid || !IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
    s->found = window;
    return FALSE;
}

}  // namespace

HWND Launched::visibleWindow() const {
    WindowSearch search{process_.dwProcessId, nullptr};
    EnumWindows(visibleTopLevelOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

PROCESS_MEMORY_COUNTERS_EX Launched::memory() const {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process_.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    // Wine leaves PrivateUsage at 0; the commit charge is its nearest figure.
    if (!counters.PrivateUsage) counters.PrivateUsage = counters.PagefileUsage;
    return counters;
}

double Launched::cpuMs() const {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(process_.hProcess, &created, &exited, &kernel, &user);
    const auto value = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // FILETIME counts 100 ns units, so 10000 of them make 1 ms.
    return static_cast<double>(value(kernel) + value(user)) / 10000.0;
}

int Launched::threads() const {
    int count = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == process_.dwProcessId) ++count;
    CloseHandle(snapshot);
    return count;
}

std::unique_ptr<TestClient> connectWhenListening(int port) {
    std::unique_ptr<TestClient> client;
    // Each attempt builds a fresh client until one connects or 20 s pass; the last attempt is
    // returned either way.
    waitUntil([&] {
        client = std::make_unique<TestClient>(port);
        return client->connected();
    }, 20000);
    return client;
}
