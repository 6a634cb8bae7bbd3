// The batch figures: a scanner uploading its memory at once, to the program
// with Frame=line and to the floor that frames lines.
#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "Figures.h"
#include "config/ConfigRules.h"

namespace {

constexpr int FloorPort = 1225;

std::string lineSettings() { return std::string(DefaultConfigContent) + "\r\nFrame=line\r\n"; }

// Distinct codes, so that no double-send rule can drop one.
std::string batchOf(int codes, int from) {
    std::string bytes;
    for (int i = from; i < from + codes; ++i) bytes += "B" + std::to_string(10000000 + i) + "\r\n";
    return bytes;
}

// Connected first, so that the time is the batch's alone.
std::optional<double> timedBatch(EnterSink& sink, int port, const std::string& batch, int codes) {
    const auto scanner = connectWhenListening(port);
    const long before = sink.enters;
    const double sentAt = nowMs();
    scanner->sendAll(batch);
    scanner->close();
    if (!waitUntil([&] { return sink.enters >= before + codes; }, 120000)) return std::nullopt;
    return sink.lastEnterAt - sentAt;
}

}  // namespace

BatchTimes batchTimes(int codes, int rounds) {
    Launched program("WenloScanner.exe", "", lineSettings()), floor("floor.exe", std::to_string(FloorPort) + " --lines");
    program.waitForWindow();
    floor.waitForWindow();
    EnterSink sink;
    sink.takeFocus();
    std::vector<double> programTimes, floorTimes;
    BatchTimes figures;
    for (int round = 0; round < rounds; ++round) {
        // Who goes first alternates: a slow moment falls on both alike.
        for (int turn = 0; turn < 2; ++turn) {
            const bool programsTurn = (turn == 0) == (round % 2 == 0);
            const auto time = timedBatch(sink, programsTurn ? ScanPort : FloorPort,
                                         batchOf(codes, (2 * round + turn) * codes), codes);
            if (!time) ++figures.incomplete;
            else (programsTurn ? programTimes : floorTimes).push_back(*time);
            pause(300);  // what is left of the last batch is read first
        }
    }
    figures.program = summarise(programTimes);
    figures.floor = summarise(floorTimes);
    return figures;
}

BatchMemory batchMemory(int codes, DWORD watchMs) {
    Launched program("WenloScanner.exe", "", lineSettings());
    program.waitForWindow();
    EnterSink sink;
    sink.takeFocus();
    // A first batch of a few codes: what the scan path allocates once is
    // part of the idle figure, as after start-up in the memory figure.
    timedBatch(sink, ScanPort, batchOf(300, 0), 300);
    pause(1000);
    BatchMemory figures;
    figures.idle = static_cast<double>(program.memory().PrivateUsage);
    figures.peak = figures.idle;

    const std::string batch = batchOf(codes, 1000);
    const auto scanner = connectWhenListening(ScanPort);
    const long before = sink.enters;
    const double sentAt = nowMs();
    std::atomic<bool> sent{false};
    // The sender blocks while the program holds it back: a thread of its own.
    std::thread sender([&] {
        scanner->sendAll(batch);
        scanner->close();
        sent = true;
    });
    double lastSample = 0;
    waitUntil(
        [&] {
            if (nowMs() - lastSample >= 50) {
                lastSample = nowMs();
                figures.peak = std::max(figures.peak, static_cast<double>(program.memory().PrivateUsage));
            }
            return sent && sink.enters >= before + codes;
        },
        watchMs);
    figures.typed = sink.enters - before;
    figures.seconds = (nowMs() - sentAt) / 1000;
    figures.heldBack = !sent;
    program.stop();  // a sender still held back ends with the connection
    sender.join();
    return figures;
}
