// Readers that wait for the PC to connect ("Connect"), on the real program:
// a test server is reached, sends codes framed by lines and by STX/ETX,
// drops the connection and is reached again; 客户端 tells each state.
#include <gtest/gtest.h>

#include "config/ConfigRules.h"
#include "tests/e2e/ProgramDriver.h"

namespace {

constexpr int ReaderPort = 19004;
constexpr POINT ClientLabel = {80, 96};

// A reader's listening socket on this machine; each connection the program
// makes is taken while this thread goes on taking its messages.
class TestReader {
public:
    TestReader() : listening_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(ReaderPort);
        const BOOL reuse = TRUE;
        setsockopt(listening_.get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
        u_long nonBlocking = 1;
        ioctlsocket(listening_.get(), FIONBIO, &nonBlocking);
        ready_ = ::bind(listening_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(listening_.get(), 4) == 0;
    }
    bool ready() const { return ready_; }
    bool accept() {
        return waitUntil([&] {
            connection_.reset(::accept(listening_.get(), nullptr, nullptr));
            return static_cast<bool>(connection_);
        }, 15000);
    }
    bool send(std::string_view bytes) {
        return ::send(connection_.get(), bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
    }
    void drop() { connection_.reset(); }

private:
    SocketHandle listening_, connection_;
    bool ready_ = false;
};

class ReadersTest : public ProgramSuite {};

TEST_F(ReadersTest, AReaderIsReachedReadAndReachedAgainAfterItDrops) {
    struct Case {
        const char* frame;
        std::vector<std::string> sends;  // in pieces
        std::string again;               // R-3, once reached again
    };
    const Case cases[] = {
        {"line", {"R-1\r\nR-2\r\n"}, "R-3\r\n"},
        {"stx", {"noise\x02R-1\x03\x02R-", "2\x03"}, "\x02R-3\x03"},
    };
    for (const Case& c : cases) {
        TestReader reader;
        ASSERT_TRUE(reader.ready());
        Program program(std::string(DefaultConfigContent) + "\r\nConnect=127.0.0.1:19004\r\nFrame=" + c.frame);
        ASSERT_TRUE(program.started()) << c.frame;
        const HWND label = program.control(ClientLabel.x, ClientLabel.y);
        FocusedEdit target;
        ASSERT_TRUE(target.takeFocus());
        ASSERT_TRUE(reader.accept()) << c.frame;
        EXPECT_TRUE(waitUntil([&] { return windowTextOf(label) == L"\x5DF2\x8FDE\x63A5 127.0.0.1:19004"; })) << c.frame;  // 已连接
        for (const std::string& piece : c.sends) ASSERT_TRUE(reader.send(piece));
        EXPECT_TRUE(waitUntil([&] { return target.text() == "R-1\r\nR-2\r\n"; })) << c.frame << ": " << target.text();
        reader.drop();
        EXPECT_TRUE(waitUntil([&] { return windowTextOf(label) == L"\x672A\x8FDE\x63A5 127.0.0.1:19004"; })) << c.frame;  // 未连接
        ASSERT_TRUE(reader.accept()) << c.frame << ": reached again";
        EXPECT_TRUE(waitUntil([&] { return windowTextOf(label) == L"\x5DF2\x8FDE\x63A5 127.0.0.1:19004"; })) << c.frame;
        ASSERT_TRUE(reader.send(c.again));
        EXPECT_TRUE(waitUntil([&] { return target.text() == "R-1\r\nR-2\r\nR-3\r\n"; })) << c.frame << ": " << target.text();
    }
}

}  // namespace
