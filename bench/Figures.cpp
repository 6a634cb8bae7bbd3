/*
 * Benchmark measurements, each built from the same parts: Launched starts the programs being
 * compared, an EnterSink window takes the focus and records pastes and Enters, TestClient sockets
 * from connectWhenListening act as phones, and summarise reduces each list of timings. Most
 * figures run from the moment of a send to the Enter the sink records. Others read a listbox
 * count, a label's text, WM_NULL round trips or process counters. Launched stops its process in
 * its destructor and waits for ScanPort and DrainPort to be free, so each object's scope decides
 * when the next program may take the port.
 */
#include "Figures.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "config/ConfigRules.h"

namespace {

// EnumChildWindows callback: FALSE stops the walk at the first child whose class is "ListBox" in
// any case; a longer class name is cut to 15 chars and does not match.
BOOL CALLBACK findListBox(HWND child, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"ListBox") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// The program's history, or null for the floor.
HWND historyList(HWND window) {
    HWND list = nullptr;
    // list stays null when no child matched.
    EnumChildWindows(window, findListBox, reinterpret_cast<LPARAM>(&list));
    return list;
}

// Sends one code and waits for the Enter that ends its paste: the time from
// the send to that Enter, or nothing when none came within 5 s.
std::optional<double> timedScan(EnterSink& sink, TestClient& phone, const std::string& code) {
    // The count is read before the send, so only an Enter that arrives after it counts for this
    // code.
    const long before = sink.enters;
    const double sentAt = nowMs();
    phone.sendAll(code);
    if (!waitUntil([&] { return sink.enters > before; }, 5000)) return std::nullopt;
    // lastEnterAt is on the nowMs clock, so this is in milliseconds.
    return sink.lastEnterAt - sentAt;
}

}  // namespace

Latencies scanLatencies(int scansEach) {
    // Each target gets its own port: ScanPort for the program, 1301 and 1302 for the two floors.
    Launched program("WenloScanner.exe"), floor("floor.exe", "1301"), lazy("floor.exe", "1302 --lazy");
    program.waitForWindow();
    floor.waitForWindow();
    lazy.waitForWindow();
    EnterSink sink;
    sink.takeFocus();
    const int ports[] = {ScanPort, 1301, 1302};
    std::unique_ptr<TestClient> phones[3];
    for (int i = 0; i < 3; ++i) phones[i] = connectWhenListening(ports[i]);
    std::vector<double> latencies[3];
    Latencies result;
    // Round robin: with scansEach = 2 there are six scans, sent to targets 0, 1, 2, 0, 1, 2.
    for (int i = 0; i < scansEach * 3; ++i) {
        const int which = i % 3;
        // Each i gives a distinct code: i = 0 gives "6901234510000", i = 1 gives "6901234510001".
        const std::string code = "69012345" + std::to_string(10000 + i);
        if (const auto latency = timedScan(sink, *phones[which], code)) latencies[which].push_back(*latency);
        // Counted even when no Enter came in time, since lastPaste then still holds an earlier
        // code.
        if (sink.lastPaste != code) ++result.wrongPastes;
        pause(120);  // each program sees a scan every 360 ms: outside the suppression window
    }
    result.program = summarise(latencies[0]);
    result.floor = summarise(latencies[1]);
    result.lazyFloor = summarise(latencies[2]);
    return result;
}

BlockLatencies blockLatencies(const std::vector<Variant>& variants, int blocks, int scansPerBlock, bool besideFloor) {
    constexpr int FloorPort = 1301;
    std::optional<Launched> floor;
    // The floor is launched once and runs through every block, while the variants come and go.
    if (besideFloor) floor.emplace("floor.exe", std::to_string(FloorPort));
    std::unique_ptr<TestClient> floorPhone;
    if (floor) {
        floor->waitForWindow();
        floorPhone = connectWhenListening(FloorPort);
    }
    std::vector<std::vector<double>> latencies(variants.size()), floorLatencies(variants.size());
    EnterSink sink;
    int scan = 0;
    // scan is shared by both phones and every variant, so no code repeats across the whole run.
    const auto scanInto = [&](TestClient& phone, std::vector<double>& into) {
        if (const auto latency = timedScan(sink, phone, "69012345" + std::to_string(10000 + scan++)))
            into.push_back(*latency);
    };
    for (int block = 0; block < blocks; ++block) {
        for (std::size_t which = 0; which < variants.size(); ++which) {
            // Declared inside the loop, so each variant is stopped, and ScanPort freed, before the
            // next is launched.
            Launched program(variants[which].exe, variants[which].arguments, variants[which].settings);
            program.waitForWindow();
            sink.takeFocus();
            const auto phone = connectWhenListening(ScanPort);
            // With the floor present, 160 ms before and after its scan keeps the program's own
            // pace at 320 ms plus the floor's latency.
            for (int i = 0; i < scansPerBlock; ++i) {
                // Each program sees a scan every 320 ms: outside the suppression window.
                scanInto(*phone, latencies[which]);
                if (!floorPhone) {
                    pause(320);
                    continue;
                }
                pause(160);
                scanInto(*floorPhone, floorLatencies[which]);
                pause(160);
            }
        }
    }
    BlockLatencies result;
    for (std::size_t which = 0; which < variants.size(); ++which) {
        result.variants.push_back(summarise(std::move(latencies[which])));
        result.floors.push_back(summarise(std::move(floorLatencies[which])));
    }
    return result;
}

ModeLatencies modeLatencies(int blocks, int scansPerBlock) {
    const std::string defaults(DefaultConfigContent);
    const std::string program = "WenloScanner.exe";
    // The order of the variants fixes the result: 0 pasted (defaults), 1 typed, 2 logged, 3
    // shaped.
    const BlockLatencies l = blockLatencies({{program, "", defaults},
                                             {program, "", defaults + "\r\nMode=type"},
                                             {program, "", defaults + "\r\nLog=scans.csv"},
                                             {program, "", defaults + "\r\nOutput=IN-{CODE}{TAB}{KEYS}"}},
                                            blocks, scansPerBlock, false);
    return {l.variants[0], l.variants[1], l.variants[2], l.variants[3]};
}

HttpLatencies httpLatencies(int scansEach) {
    constexpr int HttpPort = 18080;
    // The settings line opens the HTTP listener on the port that is connected to below.
    Launched program("WenloScanner.exe", "", std::string(DefaultConfigContent) + "\r\nHttpPort=18080");
    program.waitForWindow();
    EnterSink sink;
    sink.takeFocus();
    const auto raw = connectWhenListening(ScanPort);
    const auto http = connectWhenListening(HttpPort);
    std::vector<double> latencies[2];
    // Even i goes by HTTP and odd i raw, so latencies[0] is HTTP and latencies[1] is raw.
    for (int i = 0; i < scansEach * 2; ++i) {
        const std::string code = "69012345" + std::to_string(10000 + i);
        const bool byHttp = i % 2 == 0;
        // A GET request with the code as the content query parameter, sent on the one kept
        // connection.
        const std::string bytes = byHttp ? "GET /?content=" + code + " HTTP/1.1\r\nHost: pc\r\n\r\n" : code;
        if (const auto latency = timedScan(sink, byHttp ? *http : *raw, bytes)) latencies[byHttp ? 0 : 1].push_back(*latency);
        if (byHttp) {
            // The answer is read, untimed, so that it never fills the socket.
            waitUntil([&] {
                char answer[1024];
                u_long pending = 0;
                // FIONREAD is checked first, so recv is only called when bytes are waiting and
                // never blocks; the wait ends at the first read that returns data.
                return ioctlsocket(http->get(), FIONREAD, &pending) == 0 && pending > 0 &&
                       recv(http->get(), answer, sizeof answer, 0) > 0;
            }, 5000);
        }
        pause(350);  // outside the 0.3 s of the address
    }
    return {summarise(std::move(latencies[0])), summarise(std::move(latencies[1]))};
}

// Sends whole 1 MiB chunks until at least `bytes` have gone; a failed send gives 0. The rate
// divides by 2^20, so 64 MiB sent in 2 s gives 32.
double drainRate(const std::string& exe, const std::string& arguments, int port, std::size_t bytes) {
    Launched target(exe, arguments);
    target.waitForWindow();
    const auto client = connectWhenListening(port);
    const std::string chunk(1 << 20, 'D');
    const double start = nowMs();
    for (std::size_t sent = 0; sent < bytes; sent += chunk.size())
        if (!client->sendAll(chunk)) return 0;
    const double seconds = (nowMs() - start) / 1000.0;
    return static_cast<double>(bytes) / (1 << 20) / seconds;
}

std::vector<double> singleSendTimes(const std::string& exe, const std::string& arguments,
                                    const std::vector<std::size_t>& sizes) {
    Launched target(exe, arguments);
    // Null for the floor, which picks the Enter-based timing below.
    const HWND list = historyList(target.waitForWindow());
    EnterSink sink;
    sink.takeFocus();
    // The connection only shows the port is listening; the temporary closes it straight away.
    connectWhenListening(ScanPort);
    const auto listed = [list] { return SendMessageW(list, LB_GETCOUNT, 0, 0); };
    std::vector<double> times;
    for (std::size_t size : sizes) {
        std::vector<double> runs;
        for (int run = 0; run < 3; ++run) {
            TestClient client(ScanPort);
            const long before = sink.enters;
            const LRESULT listedBefore = list ? listed() : 0;
            const std::string bytes(size, 'B');
            const double start = nowMs();
            client.sendAll(bytes);
            client.close();  // the phone is done: the program need not wait for more
            if (list) {
                waitUntil([&] { return listed() > listedBefore; }, 30000);
                runs.push_back(nowMs() - start);
            } else {
                waitUntil([&] { return sink.enters > before; }, 30000);
                // The later of now and the last Enter, so a run whose Enter never came is timed up
                // to the end of the wait.
                runs.push_back(std::max(nowMs(), sink.lastEnterAt) - start);
            }
            pause(400);
            pumpMessages();
        }
        // Each size is reported as the median of its three runs.
        times.push_back(summarise(runs).median);
    }
    return times;
}

double manyPhones(const std::string& exe, const std::string& arguments, bool isProgram, int phones) {
    Launched target(exe, arguments);
    const HWND window = target.waitForWindow();
    EnterSink sink;
    sink.takeFocus();
    // A throwaway connection that only waits for the port; it is counted by the floor, hence
    // phones + 1 below.
    connectWhenListening(ScanPort).reset();
    std::vector<std::unique_ptr<TestClient>> clients;
    // Each phone from an address of its own, as phones are: 127.0.0.1 to
    // 127.0.3.250 for a thousand.
    std::vector<std::string> addresses;
    for (int i = 0; i < phones; ++i)
        addresses.push_back("127.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
    const double start = nowMs();
    for (int i = 0; i < phones; ++i) {
        clients.push_back(std::make_unique<TestClient>(ScanPort, addresses[i].c_str()));
        clients.back()->sendAll("PHONE-" + std::to_string(i));
    }
    std::wstring expected;
    if (isProgram) {
        expected = std::wstring(addresses.back().begin(), addresses.back().end()) + L":" +
                   std::to_wstring(clients.back()->localPort());
    } else {
        // The connection that waited for the port is counted too; a title of
        // `phones` lasts only until the last accept, and a poll can miss it.
        expected = std::to_wstring(phones + 1);
    }
    // The program shows the last client in its label; the floor counts
    // accepted connections in its title.
    HWND label = window;
    if (isProgram) {
        // The label is the child whose top-left corner lies at client point (80, 96); if none
        // matches, the title is polled instead.
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            POINT p = {r.left, r.top};
            ScreenToClient(window, &p);
            if (p.x == 80 && p.y == 96) label = child;
        }
    }
    waitUntil([&] {
        wchar_t text[64] = {};
        DWORD_PTR length = 0;
        // SMTO_ABORTIFHUNG stops a hung window from stalling the poll; at most 63 chars are
        // compared.
        SendMessageTimeoutW(label, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length);
        return expected == text;
    }, 60000);
    return nowMs() - start;
}

namespace {

// WM_NULL round trips to the window for `ms` while peers stream to the
// ports, from half a second after they began.
void answersWhileStreaming(HWND window, const std::vector<int>& ports, double ms, std::vector<double>& replies) {
    EnterSink sink;
    sink.takeFocus();
    // One throwaway connection per port, only to wait until each listens.
    for (int port : ports) connectWhenListening(port);
    std::vector<std::unique_ptr<StreamingPeer>> streams;
    for (int port : ports)
        streams.push_back(std::make_unique<StreamingPeer>(port, StreamLimits{.chunkBytes = 64 * 1024}));
    pause(500);
    const double until = nowMs() + ms;
    while (nowMs() < until) {
        DWORD_PTR ignored;
        const double start = nowMs();
        // A reply that takes longer than 10 s is recorded as the time the timeout took.
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
        replies.push_back(nowMs() - start);
        pause(5);
    }
}

}  // namespace

Summary responsiveness(const std::string& exe, const std::string& arguments, const std::vector<int>& ports) {
    Launched target(exe, arguments);
    const HWND window = target.waitForWindow();
    std::vector<double> replies;
    answersWhileStreaming(window, ports, 5000, replies);
    return summarise(replies);
}

std::vector<Summary> answersUnderLoadInTurn(const std::vector<Contender>& contenders, const std::string& load,
                                            const std::string& loadArguments, int port, int rounds) {
    std::vector<std::vector<double>> replies(contenders.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            // target is declared before beside, so the load is stopped first and the contender
            // after it.
            Launched target(contenders[i].exe);
            const HWND window = target.waitForWindow();
            std::unique_ptr<Launched> beside;
            if (!contenders[i].takesStreams) {
                beside = std::make_unique<Launched>(load, loadArguments);
                beside->waitForWindow();
            }
            // replies[i] gathers the replies of every round for contender i.
            answersWhileStreaming(window, {port}, 2000, replies[i]);
        }
    std::vector<Summary> summaries;
    for (auto& r : replies) summaries.push_back(summarise(std::move(r)));
    return summaries;
}

std::vector<Summary> startUpsInTurn(const std::vector<std::string>& exes, int rounds) {
    std::vector<std::vector<double>> times(exes.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < exes.size(); ++i) {
            Launched target(exes[i]);
            target.waitForWindow();
            // From just before CreateProcess to the moment the window was first seen.
            times[i].push_back(target.visibleAt - target.startedAt);
        }
    std::vector<Summary> summaries;
    for (auto& t : times) summaries.push_back(summarise(std::move(t)));
    return summaries;
}

MemoryFigures memory(const std::string& exe, int scans) {
    Launched target(exe);
    target.waitForWindow();
    pause(1000);  // let start-up settle
    const auto start = target.memory();
    MemoryFigures figures{};
    figures.privateStart = static_cast<double>(start.PrivateUsage);
    figures.workingStart = static_cast<double>(start.WorkingSetSize);
    if (scans > 0) {
        EnterSink sink;
        sink.takeFocus();
        const auto phone = connectWhenListening(ScanPort);
        for (int i = 0; i < scans; ++i) {
            // 13-digit codes, "6901234100000" upward; historyBytes adds up the code bytes sent.
            const std::string code = "6901234" + std::to_string(100000 + i);
            figures.historyBytes += static_cast<double>(code.size());
            timedScan(sink, *phone, code);
            pause(310);
        }
        pause(1000);
        const auto after = target.memory();
        figures.privateAfter = static_cast<double>(after.PrivateUsage);
        figures.workingAfter = static_cast<double>(after.WorkingSetSize);
    }
    return figures;
}

IdleFigures idle(const std::string& exe) {
    Launched target(exe);
    target.waitForWindow();
    pause(2000);
    // CPU is measured over 10 s of idling, after 2 s for start-up to settle.
    const double before = target.cpuMs();
    pause(10000);
    return {target.cpuMs() - before, target.threads()};
}

double fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // Bytes divided by 1024 gives KiB.
    return static_cast<double>(data.nFileSizeLow) / 1024.0;
}
