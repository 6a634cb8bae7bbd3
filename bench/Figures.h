// The figures of the benchmark, each measured on programs launched for it.
#pragma once

#include <string>
#include <vector>

#include "Harness.h"

// The program, the floor and the floor that renders lazily, all running,
// each scan sent to the next of them in turn, into one pasting window.
struct Latencies {
    Summary program, floor, lazyFloor;
    int wrongPastes = 0;
};
Latencies scanLatencies(int scansEach);

// A build of the program (or a floor), its command line, and the settings
// file it starts with (none: the default one).
struct Variant {
    std::string exe, arguments, settings;
};

// Programs against each other: builds or settings of the program, or the
// floors.  One program at a time holds the port, so they take turns in
// short blocks, each block into the same window and measured the same way.
// The floor, when asked for, runs throughout on a port of its own and takes
// every other scan: each variant is then also measured against the floor of
// its own blocks.
struct BlockLatencies {
    std::vector<Summary> variants, floors;
};
BlockLatencies blockLatencies(const std::vector<Variant>& variants, int blocks, int scansPerBlock, bool besideFloor);

// The program's own settings against each other: typing against pasting,
// pasting with the scan log against pasting without, and a template of a
// prefix, the code, Tab and the window's keys against none.
struct ModeLatencies {
    Summary pasted, typed, logged, shaped;
};
ModeLatencies modeLatencies(int blocks, int scansPerBlock);

// One program with HttpPort: scans by HTTP (a GET on a kept connection, as
// Binary Eye sends them) and raw scans on 1223, in turns, each from the
// send to its Enter in the focused window.
struct HttpLatencies {
    Summary http, raw;
};
HttpLatencies httpLatencies(int scansEach);

// MiB/s that exe takes in on port, sent as fast as the socket allows.
double drainRate(const std::string& exe, const std::string& arguments, int port, std::size_t bytes);

// One send of each size, until it is handled: the floor pastes (an Enter),
// the program lists the code as too long for a barcode (no Enter).
std::vector<double> singleSendTimes(const std::string& exe, const std::string& arguments,
                                    const std::vector<std::size_t>& sizes);

// Until the last of that many phones, each from an address of its own, is
// shown: the program in its client label, the floor in its title.
double manyPhones(const std::string& exe, const std::string& arguments, bool isProgram, int phones);

// How long a WM_NULL waits for the window while peers stream to the ports.
Summary responsiveness(const std::string& exe, const std::string& arguments, const std::vector<int>& ports);

// The same for each program in turn, `rounds` rounds: one that takes the
// streams itself (its arguments say so, the program with none), and one
// that does not (the empty window), measured while the streams go to
// `load` launched beside it.  Every reply of every round counts.
struct Contender {
    std::string exe;
    bool takesStreams;
};
std::vector<Summary> answersUnderLoadInTurn(const std::vector<Contender>& contenders, const std::string& load,
                                            const std::string& loadArguments, int port, int rounds);

// A launch takes 80-200 ms here, and one in several is slowed by the
// machine: the median of 15 moved the ratio by 0.1 from run to run.
constexpr int StartUpRounds = 41;

// The programs launched in turn, one launch of each per round, each timed
// from CreateProcess to its window visible by the same code: a slow moment
// of the machine falls on all of them alike.
std::vector<Summary> startUpsInTurn(const std::vector<std::string>& exes, int rounds);

// What one start-up step costs, timed in this process: the median of runs.
template <typename Step>
double stepCost(int runs, Step step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        step();
        times.push_back(nowMs() - start);
    }
    return summarise(std::move(times)).median;
}

struct MemoryFigures {
    double privateStart, workingStart, privateAfter, workingAfter, historyBytes;
};
// After start-up, and after that many scans typed into a window of ours.
MemoryFigures memory(const std::string& exe, int scans);

struct IdleFigures {
    double cpuMs;
    int threads;
};
IdleFigures idle(const std::string& exe);

double fileSize(const std::string& path);  // KiB, or -1

// A scanner's batch upload of `codes` codes, one per line, in one send on a
// connection that then closes: from the send until the last code's Enter.
// The program with Frame=line and the floor that frames lines, in turns.
struct BatchTimes {
    Summary program, floor;
    int incomplete = 0;  // batches whose codes did not all arrive in time
};
BatchTimes batchTimes(int codes, int rounds);

// The program's memory before and while a batch of `codes` streams in
// (Frame=line), watched for at most watchMs: the sender is held back, not
// buffered.
struct BatchMemory {
    double idle = 0, peak = 0;  // private bytes
    double seconds = 0;         // watched
    long typed = 0;
    bool heldBack = false;      // the sender had not sent all when the watch ended
};
BatchMemory batchMemory(int codes, DWORD watchMs);
