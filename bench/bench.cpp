// Measures the program against the floor (the least code that does the same
// job) and the empty window program, side by side in one run, and prints
// the figures as a Markdown table.
//   bench.exe [SCANS_FOR_MEMORY [SHIPPED_EXE [FIGURE]]]
//   bench.exe --startup EXE...
//   bench.exe --compare EXE_A EXE_B [BLOCKS [alone]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Figures.h"
#include "net/LocalAddressList.h"

namespace {

// The figures in the order measured, each printed as it comes (the table
// itself only at the end).
class Table {
public:
    // floor < 0: this figure has no floor.
    void add(const std::string& figure, const std::string& unit, double program, double floor,
             const std::string& note = "") {
        // Each figure goes to stderr as soon as it is added, so progress shows while later figures
        // run and stdout carries only the table.
        rows_.push_back({figure, unit, program, floor, note});
        std::fprintf(stderr, "  %s: %.3f vs %.3f %s\n", figure.c_str(), program, floor, unit.c_str());
    }

    // The Ratio cell is program divided by floor and is filled only for a positive floor. A zero
    // floor prints the floor but leaves the ratio blank, and a negative floor blanks both cells.
    // For example, 3.00 against 1.50 prints "2.00".
    void print() const {
        std::printf("| Figure | Program | Floor | Ratio | Notes |\n|---|---:|---:|---:|---|\n");
        for (const Row& row : rows_) {
            // floorText and ratio start empty so skipped cells print blank; snprintf cuts a
            // too-long cell to the buffer size instead of overrunning it.
            char program[48], floorText[48] = "", ratio[32] = "";
            std::snprintf(program, sizeof program, "%.2f %s", row.program, row.unit.c_str());
            if (row.floor >= 0) {
                std::snprintf(floorText, sizeof floorText, "%.2f %s", row.floor, row.unit.c_str());
                if (row.floor > 0) std::snprintf(ratio, sizeof ratio, "%.2f", row.program / row.floor);
            }
            std::printf("| %s | %s | %s | %s | %s |\n", row.figure.c_str(), program, floorText, ratio,
                        row.note.c_str());
        }
    }

private:
    struct Row {
        std::string figure, unit;
        double program, floor;
        std::string note;
    };
    std::vector<Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    // bench.exe --startup EXE...: only the start-up time of each, for profiling.
    if (argc > 2 && std::string(argv[1]) == "--startup") {
        // Every argument after --startup is one executable, and times[i] is the summary for
        // exes[i].
        const std::vector<std::string> exes(argv + 2, argv + argc);
        const auto times = startUpsInTurn(exes, StartUpRounds);
        for (std::size_t i = 0; i < exes.size(); ++i)
            std::printf("%s: median %.1f ms (%s)\n", exes[i].c_str(), times[i].median, spread(times[i]).c_str());
        return 0;
    }
    // bench.exe --compare A B [BLOCKS [alone]]: the scan latency of two
    // builds of the program, in turns of 20 scans, each beside the floor; for
    // trying a change.  With "alone" the floor takes turns of its own, so
    // that every scan finds the clipboard as its own last scan left it.
    if (argc > 3 && std::string(argv[1]) == "--compare") {
        startSockets();
        // BLOCKS is taken as 10 when absent; 0, a negative number or a non-number (atoi gives 0)
        // becomes 1.
        const int blocks = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
        // "alone" is looked for only as the fifth argument, so BLOCKS must be given before it.
        const bool alone = argc > 5 && std::string(argv[5]) == "alone";
        BlockLatencies l;
        if (alone) {
            // The floor runs as a third variant listening on 1223. Its one summary then stands as
            // the floor for both builds, so both ratios share a denominator. The boolean is false
            // here and true in the other branch.
            l = blockLatencies({{argv[2], "", ""}, {argv[3], "", ""}, {"floor.exe", "1223", ""}}, blocks, 20, false);
            l.floors = {l.variants[2], l.variants[2]};
        } else {
            l = blockLatencies({{argv[2], "", ""}, {argv[3], "", ""}}, blocks, 20, true);
        }
        for (std::size_t i = 0; i < 2; ++i)
            std::printf("%s: median %.3f ms, 90th percentile %.3f ms; the floor %.3f / %.3f ms; ratio %.3f / %.3f\n",
                        argv[2 + i], l.variants[i].median, l.variants[i].p90, l.floors[i].median, l.floors[i].p90,
                        l.variants[i].median / l.floors[i].median, l.variants[i].p90 / l.floors[i].p90);
        // Above 1 means the second build is slower at the median.
        std::printf("second / first, median: %.3f\n", l.variants[1].median / l.variants[0].median);
        return 0;
    }
    // A non-number gives 0 scans; the count is used only by the memory figure.
    const int memoryScans = argc > 1 ? std::atoi(argv[1]) : 1000;
    // Left empty when not given, and the shipped-size row is then skipped.
    const char* shippedExe = argc > 2 ? argv[2] : "";
    // A third argument names the one figure to measure (latency, drain, ...).
    const std::string only = argc > 3 ? argv[3] : "";
    // With no third argument every figure runs; otherwise only the one named exactly, e.g.
    // "drain". The .exe size rows at the end are added in every case.
    const auto wanted = [&](const char* figure) { return only.empty() || only == figure; };
    startSockets();
    Table table;
    const std::string program = "WenloScanner.exe", floor = "floor.exe", empty = "empty_window.exe";

    if (wanted("latency")) {
        std::fprintf(stderr, "scan latency\n");
        // l holds three summaries, program, floor and lazy floor; the 600 in the wrong-paste note
        // matches 200 scans for each.
        const Latencies l = scanLatencies(200);
        table.add("scan latency, median", "ms", l.program.median, l.floor.median,
                  "program " + spread(l.program) + "; floor " + spread(l.floor));
        table.add("scan latency, 90th percentile", "ms", l.program.p90, l.floor.p90, "200 scans each, interleaved");
        table.add("scan latency, 99th percentile", "ms", l.program.p99, l.floor.p99, "");
        table.add("scan latency, median, against the lazily rendering floor", "ms", l.program.median,
                  l.lazyFloor.median, "lazy floor " + spread(l.lazyFloor));
        table.add("scan latency, 90th percentile, against the lazily rendering floor", "ms", l.program.p90,
                  l.lazyFloor.p90, "");
        table.add("the render round trip alone: lazy floor / floor, median", "ms", l.lazyFloor.median,
                  l.floor.median, "");
        // A floor of -1 marks a count with nothing to set it against, so the Floor and Ratio cells
        // stay blank.
        table.add("pastes that read another code than the scan's", "", l.wrongPastes, -1, "of 600 scans");
    }

    // Above, each program empties a clipboard that another one owns, and
    // waits while that one is told: on a desk the clipboard is mostly the
    // program's own, from its last scan.
    if (wanted("alone")) {
        std::fprintf(stderr, "scan latency, each alone\n");
        // variants[0] is the program, [1] the floor and [2] the lazy floor, both floors on 1223;
        // 10 blocks of 20 give the 200 scans each that the note states.
        const BlockLatencies a =
            blockLatencies({{program, "", ""}, {floor, "1223", ""}, {floor, "1223 --lazy", ""}}, 10, 20, false);
        table.add("scan latency, each alone in turns, median", "ms", a.variants[0].median, a.variants[1].median,
                  "each scan's clipboard its own; 200 scans each, in blocks of 20");
        table.add("scan latency, each alone, 90th percentile", "ms", a.variants[0].p90, a.variants[1].p90, "");
        table.add("scan latency, each alone, against the lazily rendering floor", "ms", a.variants[0].median,
                  a.variants[2].median, "");
        table.add("the render round trip alone, each alone: lazy floor / floor, median", "ms", a.variants[2].median,
                  a.variants[1].median, "");
    }

    if (wanted("http")) {
        std::fprintf(stderr, "scan latency by HTTP\n");
        // Both figures come from the program itself, so the ratio is the cost of HTTP over the raw
        // port.
        const HttpLatencies h = httpLatencies(100);
        table.add("scan latency by HTTP (HttpPort) / raw on 1223, median", "ms", h.http.median, h.raw.median,
                  "the program against itself, 100 scans each, in turns; HTTP " + spread(h.http));
        table.add("scan latency by HTTP / raw, 90th percentile", "ms", h.http.p90, h.raw.p90, "");
    }

    if (wanted("modes")) {
        std::fprintf(stderr, "modes\n");
        // 6 turns of 25 make the 150 scans each that the notes state.
        const ModeLatencies m = modeLatencies(6, 25);
        table.add("scan latency typed (Mode=type) / pasted, median", "ms", m.typed.median, m.pasted.median,
                  "the program against itself, 150 scans each, in turns; typed " + spread(m.typed));
        table.add("scan latency typed / pasted, 90th percentile", "ms", m.typed.p90, m.pasted.p90, "");
        table.add("scan latency with the log (Log=) / without, median", "ms", m.logged.median, m.pasted.median,
                  "logged " + spread(m.logged));
        table.add("scan latency with the log / without, 90th percentile", "ms", m.logged.p90, m.pasted.p90, "");
        table.add("scan latency with a template (Output=IN-{CODE}{TAB}{KEYS}) / without, median", "ms",
                  m.shaped.median, m.pasted.median, "pasted; shaped " + spread(m.shaped));
        table.add("scan latency with a template / without, 90th percentile", "ms", m.shaped.p90, m.pasted.p90, "");
    }

    if (wanted("drain")) {
        std::fprintf(stderr, "drain\n");
        std::vector<double> drainProgram, drainFloor;
        for (int run = 0; run < 3; ++run) {
            // 256 << 20 bytes is 256 MiB. Program and floor alternate within each of the 3 runs.
            // The floor gets "1224 --drain" so it listens on the drain port and discards what it
            // reads.
            drainProgram.push_back(drainRate(program, "", DrainPort, std::size_t(256) << 20));
            drainFloor.push_back(drainRate(floor, "1224 --drain", DrainPort, std::size_t(256) << 20));
        }
        const Summary dp = summarise(drainProgram), df = summarise(drainFloor);
        table.add("drain of 256 MiB on port 1224", "MiB/s", dp.median, df.median,
                  "median of 3; program " + spread(dp) + "; floor " + spread(df));
    }

    if (wanted("sends")) {
        std::fprintf(stderr, "single sends\n");
        // Sizes in bytes; the label shifts back by 20 to show 1, 4 and 16 MiB.
        const std::vector<std::size_t> sizes = {1 << 20, 4 << 20, 16 << 20};
        // sendProgram[i] and sendFloor[i] line up with sizes[i].
        const auto sendProgram = singleSendTimes(program, "", sizes), sendFloor = singleSendTimes(floor, "1223", sizes);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            table.add("one send of " + std::to_string(sizes[i] >> 20) + " MiB to port 1223, handled", "ms",
                      sendProgram[i], sendFloor[i],
                      "until handled: the floor's first Enter; the program lists it as no barcode (not typed); "
                      "median of 3");
    }

    if (wanted("phones")) {
        std::fprintf(stderr, "many phones\n");
        // The program and the floor get opposite boolean arguments.
        table.add("1,000 phones connect and send", "ms", manyPhones(program, "", true, 1000),
                  manyPhones(floor, "1223", false, 1000), "until the last one is shown");
    }

    if (wanted("responsiveness")) {
        std::fprintf(stderr, "responsiveness\n");
        // The program is streamed to on both of its ports, the floor only on 1223, its one
        // listener.
        const Summary rp = responsiveness(program, "", {ScanPort, DrainPort});
        const Summary rf = responsiveness(floor, "1223", {ScanPort});
        table.add("WM_NULL reply while both ports stream, 99th percentile", "ms", rp.p99, rf.p99,
                  "median " + std::to_string(rp.median).substr(0, 5) + " ms; floor streams on its one port");
        // The target: at most twice the empty window's, the machine under the
        // same load (the streams then go to the floor beside it).
        const auto answers = answersUnderLoadInTurn({{program, true}, {empty, false}}, floor, "1223", ScanPort, 5);
        table.add("WM_NULL reply while port 1223 streams, 99th percentile, against the empty window", "ms",
                  answers[0].p99, answers[1].p99,
                  "5 rounds of 2 s each, in turns; medians " + std::to_string(answers[0].median).substr(0, 5) +
                      " and " + std::to_string(answers[1].median).substr(0, 5) + " ms; target 2");
    }

    if (wanted("startup")) {
        std::fprintf(stderr, "start-up\n");
        // times[0] is the program and times[1] the empty window; sp and se refer into times, which
        // lives to the end of the block.
        const auto times = startUpsInTurn({program, empty}, StartUpRounds);
        const Summary& sp = times[0];
        const Summary& se = times[1];
        table.add("start-up to the window visible", "ms", sp.median, se.median,
                  "against the empty window program; " + std::to_string(StartUpRounds) +
                      " launches each, in turn; program " + spread(sp) + "; empty " + spread(se));
        // stepCost repeats each step 20 times inside the bench's own process, not the program's;
        // -1 leaves the floor blank.
        table.add("  of which the adapter walk (address list)", "ms", stepCost(20, [] { LocalAddressList(); }), -1,
                  "timed in the bench's own process");
        table.add("  of which the resolver's list (the fallback)", "ms", stepCost(20, [] { resolverAddressList(); }),
                  -1, "");
        // The mutex is closed right after it is made, so each of the 20 repetitions creates it
        // anew unless another process holds that name.
        const auto mutex = [] { CloseHandle(CreateMutexA(nullptr, FALSE, "Local\\WenloScanner.BenchProbe")); };
        table.add("  of which the single-instance mutex", "ms", stepCost(20, mutex), -1, "");
    }

    if (wanted("batch")) {
        std::fprintf(stderr, "batches\n");
        // 300 codes per send, 5 rounds; a nonzero incomplete count is appended to the note as
        // INCOMPLETE.
        const BatchTimes b = batchTimes(300, 5);
        table.add("a batch of 300 codes in one send, until the last is typed (Frame=line)", "ms", b.program.median,
                  b.floor.median,
                  "median of 5 each, in turns; program " + spread(b.program) + "; floor " + spread(b.floor) +
                      (b.incomplete ? "; INCOMPLETE: " + std::to_string(b.incomplete) : ""));
    }

    if (wanted("stream")) {
        std::fprintf(stderr, "a stream of 100,000 codes\n");
        // 10 * 60 * 1000 is 600,000, ten minutes in milliseconds. m.seconds reports how long was
        // actually watched.
        const BatchMemory m = batchMemory(100000, 10 * 60 * 1000);
        // Bytes divide by 1024 for KiB; the idle figure after a batch takes the floor column.
        table.add("private bytes while 100,000 codes stream in, peak", "KiB", m.peak / 1024, m.idle / 1024,
                  "against the same program idle after a batch of 300; watched " +
                      std::to_string(static_cast<int>(m.seconds)) + " s, " + std::to_string(m.typed) + " typed" +
                      (m.heldBack ? ", the sender held back all the while" : ", all sent"));
    }

    if (wanted("memory")) {
        std::fprintf(stderr, "memory\n");
        // The empty window is given 0 scans; only its start-up figures are used.
        const MemoryFigures mp = memory(program, memoryScans), me = memory(empty, 0);
        table.add("private bytes after start-up", "KiB", mp.privateStart / 1024, me.privateStart / 1024,
                  "against the empty window program");
        table.add("working set after start-up", "KiB", mp.workingStart / 1024, me.workingStart / 1024,
                  "against the empty window program");
        const std::string afterScans = " after " + std::to_string(memoryScans) + " handled scans";
        // The cast to long drops the fraction, so 5000 bytes prints "4 KiB".
        const auto kib = [](double bytes) { return std::to_string(static_cast<long>(bytes / 1024)) + " KiB"; };
        // Growth is the private bytes after the scans minus those after start-up.
        table.add("private bytes" + afterScans, "KiB", mp.privateAfter / 1024, -1,
                  "growth " + kib(mp.privateAfter - mp.privateStart) +
                      "; the codes themselves: " + kib(mp.historyBytes));
        table.add("working set" + afterScans, "KiB", mp.workingAfter / 1024, -1);
    }

    if (wanted("idle")) {
        std::fprintf(stderr, "idle\n");
        const IdleFigures ip = idle(program), ie = idle(empty);
        table.add("CPU time over 10 s idle", "ms", ip.cpuMs, ie.cpuMs, "against the empty window program");
        table.add("threads while idle", "", ip.threads, ie.threads, "Wine's own service threads included");
    }

    // Both sizes are taken from the bench's binary directory, whichever figure was chosen.
    table.add(".exe size (this build)", "KiB", fileSize(binDirectory() + "\\" + program),
              fileSize(binDirectory() + "\\" + floor));
    // Added only when a second argument names the shipped executable.
    if (*shippedExe) table.add(".exe size (shipped 32-bit program)", "KiB", fileSize(shippedExe), -1);

    // The table reaches stdout only after every chosen figure has run.
    table.print();
    return 0;
}
