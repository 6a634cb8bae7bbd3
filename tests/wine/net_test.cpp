// The listeners with real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>

#include "net/LocalAddressList.h"
#include "net/TcpListener.h"
#include "tests/support/WineTestSupport.h"

#include <psapi.h>  // after <windows.h>

namespace {

// Ports of these tests only; the program's own are left alone.
constexpr int PortA = 46223;
constexpr int PortB = 46224;

struct Event {
    char kind;  // E entered, D data, L left, R refused
    std::string address;
    std::string bytes;  // of a D event, as far as the recorder keeps them
};

// Records the events in order, and per client what the assertions compare:
// the first KeptBytes of its data and the count of all of it.  A streaming
// peer sends hundreds of MB a second, far more than a 32-bit test process
// could hold.
class Recorder {
public:
    static constexpr std::size_t KeptBytes = 8 << 20;

    void attach(TcpListener& listener) {
        listener.bind({
            .onClientEntered = [this](const Peer& p) { events.push_back({'E', clientAddressText(p), {}}); },
            .onDataArrived = [this](std::string_view b, const Peer& p) { onData(b, clientAddressText(p)); },
            .onClientLeft = [this](const Peer& p, bool broken) {
                events.push_back({broken ? 'B' : 'L', clientAddressText(p), {}});
            },
            .onClientRefused = [this](const Peer& p) { events.push_back({'R', clientAddressText(p), {}}); },
        });
    }
    // The client's data, if no more than KeptBytes of it came.
    std::string dataFrom(const std::string& address) const {
        const auto client = clients_.find(address);
        return client == clients_.end() ? std::string() : client->second.kept;
    }
    std::size_t countFrom(const std::string& address) const {
        const auto client = clients_.find(address);
        return client == clients_.end() ? 0 : client->second.count;
    }
    bool has(char kind, const std::string& address) const {
        for (const Event& e : events)
            if (e.kind == kind && e.address == address) return true;
        return false;
    }
    std::string kindsFor(const std::string& address) const {
        std::string kinds;
        for (const Event& e : events)
            if (e.address == address && (kinds.empty() || kinds.back() != e.kind || e.kind != 'D')) kinds += e.kind;
        return kinds;
    }
    void clear() {
        events.clear();
        clients_.clear();
    }
    std::vector<Event> events;

private:
    struct Client {
        std::string kept;
        std::size_t count = 0;
    };
    void onData(std::string_view bytes, const Text& address) {
        Client& client = clients_[address];
        client.count += bytes.size();
        const bool keep = client.kept.size() + bytes.size() <= KeptBytes;
        if (keep) client.kept += bytes;
        events.push_back({'D', address, keep ? std::string(bytes) : std::string()});
    }
    std::map<std::string, Client> clients_;
};

std::string addressOf(const TestClient& client) { return "127.0.0.1:" + std::to_string(client.localPort()); }

// The process starts Windows Sockets before any listener, as the program does.
struct ProcessSockets {
    ProcessSockets() { startSockets(); }
};

class Listener : public testing::Test {
protected:
    ProcessSockets sockets;
    TcpListener listener{PortA};
    Recorder recorder;
};

TEST_F(Listener, RaisesEnteredBeforeTheDataOfAClientThatSendsAtOnce) {
    ASSERT_TRUE(listener.listening());
    recorder.attach(listener);
    TestClient client(PortA);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.sendAll("6901234567892"));
    const std::string address = addressOf(client);
    ASSERT_TRUE(waitUntil([&] { return recorder.dataFrom(address) == "6901234567892"; }));
    EXPECT_EQ(recorder.kindsFor(address), "ED");
    EXPECT_EQ(listener.clientCount(), 1u);
}

TEST_F(Listener, RaisesTheDataThenLeftForAClientThatSendsAndCloses) {
    recorder.attach(listener);
    for (const std::size_t size : {std::size_t(13), std::size_t(3) << 20}) {
        std::string payload(size, '\0');
        for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<char>('a' + i % 26);
        TestClient client(PortA);
        const std::string address = addressOf(client);
        ASSERT_TRUE(client.sendAll(payload));
        client.close();
        ASSERT_TRUE(waitUntil([&] { return recorder.has('L', address); })) << size;
        EXPECT_EQ(recorder.dataFrom(address), payload) << "bytes sent before the close were lost";
        EXPECT_EQ(recorder.kindsFor(address), "EDL");
    }
    EXPECT_EQ(listener.clientCount(), 0u);
}

// Wine tells a reset as a close in good order, so the notification of one
// is handed to the listener as Windows sends it: FD_CLOSE with the error.
// The listener's side of the connection is found by its peer's port.
TEST_F(Listener, AConnectionThatEndsWithAnErrorLeavesAsBroken) {
    recorder.attach(listener);
    TestClient client(PortA);
    const std::string address = addressOf(client);
    ASSERT_TRUE(client.sendAll("HALF"));
    ASSERT_TRUE(waitUntil([&] { return recorder.dataFrom(address) == "HALF"; }));
    SOCKET accepted = INVALID_SOCKET;
    for (SOCKET s = 4; s < 65536 && accepted == INVALID_SOCKET; s += 4) {
        sockaddr_in peer = {};
        int length = sizeof peer;
        if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            ntohs(peer.sin_port) == client.localPort())
            accepted = s;
    }
    ASSERT_NE(accepted, INVALID_SOCKET);
    const HWND notifications = FindWindowExW(HWND_MESSAGE, nullptr, L"TcpListenerNotification", nullptr);
    ASSERT_TRUE(notifications);
    PostMessageW(notifications, WM_APP + 0x78, static_cast<WPARAM>(accepted), WSAMAKESELECTREPLY(FD_CLOSE, WSAECONNRESET));
    ASSERT_TRUE(waitUntil([&] { return recorder.has('B', address); }));
    EXPECT_EQ(recorder.kindsFor(address), "EDB");
    EXPECT_EQ(listener.clientCount(), 0u);
}

TEST_F(Listener, HandsOverZeroBytesAndKeepsClientsApart) {
    recorder.attach(listener);
    TestClient first(PortA), second(PortA);
    const std::string one("a\0b\0", 4), two(200000, 'z');
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(first.sendAll(one));
        ASSERT_TRUE(second.sendAll(two.substr(0, 10000)));
    }
    const std::string a = addressOf(first), b = addressOf(second);
    std::string expectedA;
    for (int round = 0; round < 20; ++round) expectedA += one;
    ASSERT_TRUE(waitUntil([&] { return recorder.dataFrom(a) == expectedA && recorder.countFrom(b) == 200000; }));
    for (const Event& e : recorder.events) {
        if (e.kind != 'D') continue;
        const char own = e.address == a ? 'a' : 'z';
        EXPECT_EQ(e.bytes.find(e.address == a ? 'z' : 'a'), std::string::npos) << "bytes of two clients mixed";
        EXPECT_NE(e.bytes.find(own), std::string::npos);
    }
}

TEST_F(Listener, AScanSentInTwoPartsArrivesAsTwoArrivalsInOrder) {
    recorder.attach(listener);
    TestClient client(PortA);
    const std::string address = addressOf(client);
    ASSERT_TRUE(client.sendAll("69012"));
    ASSERT_TRUE(waitUntil([&] { return recorder.dataFrom(address) == "69012"; }));
    ASSERT_TRUE(client.sendAll("34567892"));
    ASSERT_TRUE(waitUntil([&] { return recorder.dataFrom(address) == "6901234567892"; }));
    std::vector<std::string> arrivals;
    for (const Event& e : recorder.events)
        if (e.kind == 'D') arrivals.push_back(e.bytes);
    EXPECT_EQ(arrivals, (std::vector<std::string>{"69012", "34567892"}));
}

TEST_F(Listener, EventsBeforeBindingAreDropped) {
    TestClient client(PortA);
    ASSERT_TRUE(client.sendAll("early"));
    ASSERT_TRUE(waitUntil([&] { return listener.clientCount() == 1; }));
    recorder.attach(listener);
    ASSERT_TRUE(client.sendAll("late"));
    const std::string address = addressOf(client);
    ASSERT_TRUE(waitUntil([&] { return recorder.dataFrom(address).find("late") != std::string::npos; }));
    EXPECT_FALSE(recorder.has('E', address));
}

TEST(ListenerUnderLoad, AStreamingPeerDoesNotHoldUpOtherClientsOrTheWindowThread) {
    startSockets();
    TcpListener scans(PortA), drain(PortB);
    Recorder recorder, drained;
    recorder.attach(scans);
    drained.attach(drain);
    const DWORD streamMs = 8000;
    StreamingPeer toScans(PortA, {.milliseconds = streamMs}), toDrain(PortB, {.milliseconds = streamMs});
    ASSERT_TRUE(waitUntil([&] { return toScans.sent() > (1 << 20) && toDrain.sent() > (1 << 20); }));

    // While both stream, this thread keeps getting its messages served, and a
    // new client on each listener is accepted and its bytes raised long before
    // the streams end (a handler that read until the stream paused would not
    // return before then).
    const ULONGLONG start = GetTickCount64();
    TestClient late(PortA), lateDrain(PortB);
    ASSERT_TRUE(late.sendAll("after-the-stream-began"));
    ASSERT_TRUE(lateDrain.sendAll("drain"));
    const std::string address = addressOf(late), drainAddress = addressOf(lateDrain);
    EXPECT_TRUE(waitUntil([&] {
        return recorder.dataFrom(address) == "after-the-stream-began" && drained.dataFrom(drainAddress) == "drain";
    }, streamMs / 2));
    EXPECT_LT(GetTickCount64() - start, streamMs / 2);

    // Whatever streamed through, neither the listeners nor this test kept it:
    // the process stays far inside a 32-bit address space.
    ASSERT_TRUE(waitUntil([&] { return recorder.countFrom(addressOf(late)) > 0 && toScans.sent() > (64 << 20); },
                          streamMs));
    PROCESS_MEMORY_COUNTERS memory = {};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory));
    EXPECT_LT(memory.PeakPagefileUsage, SIZE_T(256) << 20) << "peak commit charge";
    EXPECT_LT(memory.PeakWorkingSetSize, SIZE_T(256) << 20) << "peak working set";
    printf("streamed %lld bytes; peak commit %u MiB, peak working set %u MiB\n",
           static_cast<long long>(toScans.sent() + toDrain.sent()), unsigned(memory.PeakPagefileUsage >> 20),
           unsigned(memory.PeakWorkingSetSize >> 20));
    EXPECT_TRUE(toScans.stop()) << "the streaming thread did not end";
    EXPECT_TRUE(toDrain.stop()) << "the streaming thread did not end";
}

TEST(ListenerPorts, APortTakenAtCreationLeavesThatListenerSilentAndTheOtherWorking) {
    SocketHandle taken = takePort(PortA);
    ASSERT_TRUE(taken);
    TcpListener blocked(PortA), other(PortB);
    EXPECT_FALSE(blocked.listening());
    EXPECT_TRUE(other.listening());
    Recorder recorder;
    recorder.attach(other);
    TestClient client(PortB);
    ASSERT_TRUE(client.sendAll("x"));
    EXPECT_TRUE(waitUntil([&] { return recorder.dataFrom(addressOf(client)) == "x"; }));
    // A retry while the port is still taken fails; once it is free, it listens.
    EXPECT_FALSE(blocked.retryListening());
    taken.reset();
    EXPECT_TRUE(blocked.retryListening());
    recorder.attach(blocked);
    TestClient late(PortA);
    ASSERT_TRUE(late.sendAll("y"));
    EXPECT_TRUE(waitUntil([&] { return recorder.dataFrom(addressOf(late)) == "y"; }));
}

TEST(ListenerClients, AnAddressTheAdmissionRefusesIsClosedAtAcceptanceWithoutEntry) {
    startSockets();
    TcpListener listener(PortA);
    Recorder recorder;
    recorder.attach(listener);
    listener.setAdmission([](uint32_t peer) { return peer == 0x7F000002; });  // 127.0.0.2 only
    TestClient stranger(PortA, "127.0.0.3");
    ASSERT_TRUE(stranger.connected());
    stranger.sendAll("nothing of this is read");
    const std::string strangerAddress = "127.0.0.3:" + std::to_string(stranger.localPort());
    EXPECT_TRUE(waitUntil([&] { return recorder.kindsFor(strangerAddress) == "R"; })) << recorder.kindsFor(strangerAddress);
    EXPECT_TRUE(stranger.waitForPeerClose());
    TestClient friendly(PortA, "127.0.0.2");
    ASSERT_TRUE(friendly.sendAll("welcome"));
    const std::string friendAddress = "127.0.0.2:" + std::to_string(friendly.localPort());
    EXPECT_TRUE(waitUntil([&] { return recorder.dataFrom(friendAddress) == "welcome"; }));
    EXPECT_EQ(listener.clientCount(), 1u);
    EXPECT_EQ(recorder.kindsFor(strangerAddress), "R");
}

// The kernel's view of a connection under Wine: the timer field ("tr:when")
// of /proc/net/tcp, where 02 is the keep-alive timer and "when" its due
// time in hundredths of a second.  Empty when the line is not found.
std::string kernelTimerOf(int localPort, int remotePort) {
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X 0100007F:%04X", localPort, remotePort);
    FILE* table = std::fopen("Z:\\proc\\net\\tcp", "r");
    if (!table) return {};
    std::string timer;
    char line[512];
    while (timer.empty() && std::fgets(line, sizeof line, table)) {
        const char* at = std::strstr(line, wanted);
        if (!at) continue;
        // After the two addresses: the state, the queues, then the timer.
        std::istringstream fields(at + std::strlen(wanted));
        std::string state, queues;
        fields >> state >> queues >> timer;
    }
    std::fclose(table);
    return timer;
}

TEST(ListenerClients, AcceptedConnectionsProbeAPeerThatHasBeenSilentForAMinute) {
    startSockets();
    TcpListener listener(PortA);
    TestClient client(PortA);
    ASSERT_TRUE(waitUntil([&] { return listener.clientCount() == 1; }));
    const std::string timer = kernelTimerOf(PortA, client.localPort());
    if (timer.empty()) GTEST_SKIP() << "the kernel's connection table cannot be read here";
    ASSERT_EQ(timer.substr(0, 3), "02:") << timer;
    const unsigned long due = std::strtoul(timer.substr(3).c_str(), nullptr, 16);
    EXPECT_GT(due, 5000u) << "keep-alive due in " << due / 100 << " s";
    EXPECT_LE(due, 6000u) << "keep-alive due in " << due / 100 << " s";
}

TEST(ListenerPorts, DestructionClosesEveryClientWithoutLeftAndFreesThePort) {
    startSockets();
    Recorder recorder;
    std::vector<std::unique_ptr<TestClient>> clients;
    {
        TcpListener listener(PortA);
        recorder.attach(listener);
        for (int i = 0; i < 5; ++i) clients.push_back(std::make_unique<TestClient>(PortA));
        ASSERT_TRUE(waitUntil([&] { return listener.clientCount() == 5; }));
        recorder.clear();
    }
    for (auto& client : clients) EXPECT_TRUE(client->waitForPeerClose());
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(portIsFree(PortA));
    TcpListener again(PortA);
    EXPECT_TRUE(again.listening());
}

TEST(ListenerClients, AResetInTheMiddleOfASendRemovesTheClient) {
    startSockets();
    TcpListener listener(PortA);
    Recorder recorder;
    recorder.attach(listener);
    TestClient client(PortA);
    const std::string address = addressOf(client);
    ASSERT_TRUE(waitUntil([&] { return recorder.has('E', address); }));
    ASSERT_TRUE(client.sendAll(std::string(100000, 'r')));
    client.reset();
    EXPECT_TRUE(waitUntil([&] { return recorder.has('L', address); }));
    EXPECT_EQ(listener.clientCount(), 0u);
}

TEST(LocalAddresses, TheResolversListIsInItsOrderAtMostTen) {
    startSockets();
    const TextArray addresses = resolverAddressList();
    EXPECT_LE(addresses.size(), 10u);
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    if (const hostent* host = gethostbyname(name); host && host->h_addr_list[0]) {
        ASSERT_FALSE(addresses.empty());
        EXPECT_EQ(addresses.front(), inet_ntoa(*reinterpret_cast<in_addr*>(host->h_addr_list[0])));
    }
}

// Run by scripts/lib/adapters-test in a network namespace of its own, with
// two adapters of which the second carries the default route.
TEST(AdaptersOfItsOwn, TheDefaultRoutesAdapterComesFirst) {
    const char* expected = std::getenv("WENLO_EXPECTED_ADDRESSES");
    if (!expected) GTEST_SKIP() << "only in the namespace that adapters-test makes";
    startSockets();
    Text shown;
    for (const Text& address : LocalAddressList()) shown += (shown.empty() ? "" : ",") + address;
    EXPECT_EQ(shown, expected);
}

// The adapters' list: only addresses that a phone could reach.
TEST(LocalAddresses, AreReachableDottedQuadsAtMostTen) {
    startSockets();
    const TextArray addresses = LocalAddressList();
    EXPECT_LE(addresses.size(), 10u);
    const std::regex dottedQuad(R"((\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3}))");
    for (const Text& address : addresses) {
        EXPECT_TRUE(std::regex_match(address, dottedQuad)) << address;
        EXPECT_FALSE(address.starts_with("127.") || address.starts_with("169.254.") || address == "0.0.0.0") << address;
    }
}

}  // namespace
