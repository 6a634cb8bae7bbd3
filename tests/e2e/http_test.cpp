// Scans forwarded over HTTP, on the real program: the requests of Binary Eye
// and of JSON posters on one kept connection, the answers that tell each
// outcome, and the requests that are refused.
#include <gtest/gtest.h>

#include "tests/e2e/ProgramDriver.h"

namespace {

constexpr int HttpPort = 18080;


struct Reply {
    int status = 0;
    std::string body;
    bool closed = false;  // the program closed the connection after it
};

// Reads one answer, its headers and then its body, while this thread's
// windows go on taking their messages: the target edit is one of them, and
// the answer waits for its paste.
Reply readReply(TestClient& client) {
    std::string bytes;
    Reply reply;
    waitUntil([&] {
        u_long pending = 0;
        while (ioctlsocket(client.get(), FIONREAD, &pending) == 0 && pending > 0) {
            char chunk[4096];
            const int got = recv(client.get(), chunk, sizeof chunk, 0);
            if (got <= 0) break;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        const std::size_t headerEnd = bytes.find("\r\n\r\n");
        if (headerEnd == std::string::npos) return false;
        const std::size_t at = bytes.find("Content-Length: ");
        const std::size_t length = at < headerEnd ? std::strtoul(bytes.c_str() + at + 16, nullptr, 10) : 0;
        if (bytes.size() < headerEnd + 4 + length) return false;
        reply.status = std::atoi(bytes.c_str() + 9);
        reply.closed = bytes.find("Connection: close") < headerEnd;
        reply.body = bytes.substr(headerEnd + 4, length);
        return true;
    }, 15000);
    return reply;
}

std::string get(std::string_view target) { return "GET " + std::string(target) + " HTTP/1.1\r\nHost: pc\r\n\r\n"; }
std::string post(std::string_view type, std::string_view body) {
    return "POST /scan HTTP/1.1\r\nHost: pc\r\nContent-Type: " + std::string(type) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

class HttpTest : public ProgramSuite {
protected:
    void start(std::string_view keys) {
        program = std::make_unique<Program>(settingsWith(keys));
        ASSERT_TRUE(program->started());
    }
    std::unique_ptr<Program> program;
};

// Binary Eye's four request types and a JSON poster's, one after another on
// the connection Android keeps; Chinese in UTF-8 arrives exactly.
TEST_F(HttpTest, EveryRequestTypeIsTypedAndAnsweredOnOneKeptConnection) {
    start("HttpPort=18080");
    FocusedEdit target(true);
    ASSERT_TRUE(target.takeFocus());
    const struct {
        std::string request, code;
    } scans[] = {
        {get("/?content=T0-QUERY"), "T0-QUERY"},
        {get("/forward/T0-PATH"), "T0-PATH"},
        {get("/?content=T1-DETAILS&format=EAN_13&timestamp=1&deviceId="), "T1-DETAILS"},
        {post("application/x-www-form-urlencoded", "content=T2-FORM&format=QR_CODE&deviceId="), "T2-FORM"},
        {post("application/json", R"({"content":"T3-JSON","format":"QR_CODE","deviceId":""})"), "T3-JSON"},
        {post("text/plain", R"({"code":"PLAIN-JSON"})"), "PLAIN-JSON"},
        {get("/?content=%E8%B4%A7%E5%8F%B7-%E4%B8%AD%E6%96%87123"), "\xBB\xF5\xBA\xC5-\xD6\xD0\xCE\xC4" "123"},
    };
    TestClient phone(HttpPort, "127.0.0.2");
    ASSERT_TRUE(phone.connected());
    std::string typed;
    for (const auto& scan : scans) {
        ASSERT_TRUE(phone.sendAll(scan.request));
        const Reply reply = readReply(phone);
        EXPECT_EQ(reply.status, 200) << scan.request << reply.body;
        EXPECT_TRUE(reply.body.starts_with("\xE5\xB7\xB2\xE8\xBE\x93\xE5\x85\xA5 ")) << reply.body;  // 已输入
        EXPECT_FALSE(reply.closed);
        typed += scan.code + "\r\n";
        EXPECT_TRUE(waitUntil([&] { return target.text() == typed; })) << target.text();
    }
    EXPECT_EQ(program->historyOf(7).size(), 7u);
}

// What no app sends is refused with its status, nothing of it is typed, and
// the program goes on serving.
// A code over HTTP is UTF-8 whatever Encoding says; the log of a Chinese
// PC without Encoding is in GBK, and gets the code in GBK.
TEST_F(HttpTest, AChineseCodeIsLoggedInTheLogsOwnEncoding) {
    start("HttpPort=18080\r\nLog=scans.csv");
    FocusedEdit target(true);
    ASSERT_TRUE(target.takeFocus());
    TestClient phone(HttpPort, "127.0.0.2");
    ASSERT_TRUE(phone.connected());
    ASSERT_TRUE(phone.sendAll(get("/?content=%E8%B4%A7%E5%8F%B7-%E4%B8%AD%E6%96%87123")));
    EXPECT_EQ(readReply(phone).status, 200);
    const std::string log = program->folder().file("scans.csv");
    EXPECT_TRUE(waitUntil([&] { return codesOf(readFile(log)).ends_with("\xBB\xF5\xBA\xC5-\xD6\xD0\xCE\xC4" "123\n"); }))
        << readFile(log);
}

TEST_F(HttpTest, BadRequestsAreRefusedAndNothingOfThemIsTyped) {
    start("HttpPort=18080");
    FocusedEdit target;
    ASSERT_TRUE(target.takeFocus());
    const struct {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"garbage", "\x16\x03\x01\x02\x00 not http\r\n\r\n", 400},
        {"JSON cut short", post("application/json", R"({"content":"CUT)"), 400},
        {"no code", get("/?format=QR"), 400},
        {"a 50 MB body announced", "POST / HTTP/1.1\r\nContent-Length: 52428800\r\n\r\n", 413},
        {"a 70 KB header", "GET /?content=BIG HTTP/1.1\r\nX-Fill: " + std::string(70000, 'x') + "\r\n\r\n", 431},
    };
    for (const auto& c : cases) {
        TestClient phone(HttpPort, "127.0.0.2");
        ASSERT_TRUE(phone.connected()) << c.name;
        phone.sendAll(c.bytes);
        EXPECT_EQ(readReply(phone).status, c.status) << c.name;
    }
    {
        // A request never finished: closed after 10 s.
        TestClient slow(HttpPort, "127.0.0.3");
        ASSERT_TRUE(slow.sendAll("GET /?content=NEVER HTTP/1.1\r\nHost: pc\r\n"));
        EXPECT_EQ(readReply(slow).status, 408);
    }
    TestClient phone(HttpPort, "127.0.0.4");
    ASSERT_TRUE(phone.sendAll(get("/?content=STILL-SERVING")));
    EXPECT_EQ(readReply(phone).status, 200);
    EXPECT_EQ(target.text(), "STILL-SERVING\r\n");
}

// A scan that cannot be typed is answered with an error and its reason,
// never 2xx; a sender that Allow does not name gets 403.
TEST_F(HttpTest, AnswersTellFailuresAndAllowHoldsOverHttp) {
    start("HttpPort=18080\r\nAllow=127.0.0.2");
    // Nothing to type into: the program's own window is in front.
    SetForegroundWindow(program->mainWindow());
    ASSERT_TRUE(waitUntil([&] { return GetForegroundWindow() == program->mainWindow(); }));
    TestClient phone(HttpPort, "127.0.0.2");
    ASSERT_TRUE(phone.sendAll(get("/?content=NO-WINDOW")));
    const Reply failed = readReply(phone);
    EXPECT_EQ(failed.status, 503);
    EXPECT_TRUE(failed.body.starts_with("\xE7\xB2\x98\xE8\xB4\xB4\xE5\xA4\xB1\xE8\xB4\xA5")) << failed.body;  // 粘贴失败
    TestClient stranger(HttpPort, "127.0.0.3");
    ASSERT_TRUE(stranger.sendAll(get("/?content=STRANGER")));
    const Reply refused = readReply(stranger);
    EXPECT_EQ(refused.status, 403);
    EXPECT_TRUE(refused.closed);
    EXPECT_EQ(program->historyOf(1), std::vector<std::wstring>{L"NO-WINDOW"});
}

}  // namespace
