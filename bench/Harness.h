// What every figure of the benchmark is made with: a clock, the programs
// under measure started from fresh folders, a pasting window of the
// benchmark's own, and phones that connect once the program listens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/WineTestSupport.h"
// After <windows.h>, which it needs.
#include <psapi.h>

constexpr int ScanPort = 1223;
constexpr int DrainPort = 1224;

double nowMs();
void pause(DWORD ms);  // pacing, not synchronisation

struct Summary {
    double median = 0, p90 = 0, p99 = 0, low = 0, high = 0;
};

Summary summarise(std::vector<double> values);
std::string spread(const Summary& s);  // "range LOW-HIGH"

// One of the programs under measure, started from a fresh folder.
class Launched {
public:
    // settings: a WLconfig.ini put beside the copy first, when not empty.
    explicit Launched(const std::string& exe, const std::string& arguments = "", const std::string& settings = "");
    ~Launched();
    Launched(const Launched&) = delete;
    Launched& operator=(const Launched&) = delete;

    // Its visible top-level window; polled closely, for the start-up time.
    HWND waitForWindow();
    HWND visibleWindow() const;
    PROCESS_MEMORY_COUNTERS_EX memory() const;
    double cpuMs() const;
    int threads() const;

    // Ends it at once (as the destructor does, which then has nothing to do).
    void stop();

    double startedAt = 0, visibleAt = 0;

private:
    TempFolder folder_;
    PROCESS_INFORMATION process_ = {};
};

// A focused window of the benchmark's own that pastes at Ctrl+V, as a real
// target does (a program that renders lazily waits for that read), and
// notes when each Enter arrives.
class EnterSink {
public:
    bool takeFocus() { return window_.takeFocus(); }
    long enters = 0;
    double lastEnterAt = 0;
    std::string lastPaste;

private:
    KeyWindow window_{[this](UINT message, WPARAM key) {
        if (message == WM_KEYDOWN && key == 'V' && GetKeyState(VK_CONTROL) < 0) lastPaste = clipboardText();
        if (message == WM_KEYDOWN && key == VK_RETURN) {
            lastEnterAt = nowMs();
            ++enters;
        }
    }};
};

// A client of a program that may not be listening yet: its window can show
// before its socket listens.
std::unique_ptr<TestClient> connectWhenListening(int port);
