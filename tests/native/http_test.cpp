// The requests of the phone apps that forward scans over HTTP, and the
// codes they carry.
#include <gtest/gtest.h>

#include "http/HttpRequests.h"
#include "http/ScanRequests.h"

namespace {

// Builds a POST to /scan whose Content-Length counts the body's bytes, so the parser knows where
// the request ends.
std::string post(std::string_view type, std::string_view body) {
    return "POST /scan HTTP/1.1\r\nHost: pc\r\nContent-Type: " + std::string(type) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::string get(std::string_view target) { return "GET " + std::string(target) + " HTTP/1.1\r\nHost: pc\r\n\r\n"; }

// Feeds one whole request to a fresh parser and expects exactly one request back. A request that
// is not read gives nullopt, and so does one that carries no code.
std::optional<std::string> codeOf(const std::string& request) {
    HttpRequests requests;
    const std::vector<HttpRequest> read = requests.feed(request);
    EXPECT_EQ(read.size(), 1u) << request;
    return read.empty() ? std::nullopt : codeOfRequest(read.front());
}

// Binary Eye's four request types, and other apps' JSON.
TEST(ScanRequests, EveryRequestTypeGivesItsCode) {
    // Each case holds a name, the raw request and the expected code, with nullopt where no code
    // should be read.
    struct Case {
        const char* name;
        std::string request;
        std::optional<std::string> code;
    };
    // Cases of note: a second ?content= inside the value is taken as the app's own query, so the
    // code is ABC. A plus decodes to a space while %2B stays a plus. A code with a zero byte, or
    // with bytes that are not UTF-8, gives nothing.
    const Case cases[] = {
        {"type 0, the URL ending in ?content=", get("/?content=6901234567892"), "6901234567892"},
        {"type 0, the code after the path", get("/scans/AB%2FC+D"), "AB/C D"},
        {"type 0, UTF-8 Chinese", get("/?content=%E8%B4%A7%E5%8F%B7"), "\xE8\xB4\xA7\xE5\x8F\xB7"},
        {"type 1, the details beside it", get("/?content=X1&format=EAN_13&timestamp=1&deviceId="), "X1"},
        {"type 1, code instead of content", get("/?deviceId=&code=Y2"), "Y2"},
        {"type 2, a form", post("application/x-www-form-urlencoded", "content=A+B%26C&format=QR_CODE"), "A B&C"},
        {"type 3, JSON", post("application/json", R"({"content":"J-3","format":"CODE_128","deviceId":""})"), "J-3"},
        {"JSON sent as text/plain", post("text/plain", R"( {"code":"\u8d27"} )"), "\xE8\xB4\xA7"},
        {"any other body", post("text/plain", "RAW-CODE"), "RAW-CODE"},
        {"no code in the query", get("/?format=QR"), std::nullopt},
        {"no code at all", get("/"), std::nullopt},
        {"an empty content", get("/?content="), std::nullopt},
        {"JSON cut short", post("application/json", R"({"content":"J-)"), std::nullopt},
        {"JSON without the field", post("application/json", R"({"text":"x"})"), std::nullopt},
        {"JSON whose content is no string", post("application/json", R"({"content":12})"), std::nullopt},
        {"an empty body", post("text/plain", ""), std::nullopt},
        {"another method", "PUT /?content=X HTTP/1.1\r\nContent-Length: 0\r\n\r\n", std::nullopt},
        {"the app's query after the URL's ?content=", get("/?content=?content=ABC&format=QR&raw=41"), "ABC"},
        {"a browser's own request", get("/favicon.ico"), std::nullopt},
        {"JSON after the byte-order mark", post("application/json", "\xEF\xBB\xBF{\"content\":\"A\"}"), "A"},
        {"JSON after a line end", post("text/plain", "\r\n{\"code\":\"B\"}"), "B"},
        {"a plain body sent as a form", post("application/x-www-form-urlencoded", "ABC"), "ABC"},
        {"a zero byte in the code", get("/?content=A%00B"), std::nullopt},
        {"not UTF-8", get("/?content=%FF"), std::nullopt},
        {"plus and its escape", get("/?content=A%2BB+C"), "A+B C"},
        {"JSON typed as such but no object", post("application/json", "CODE"), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(codeOf(c.request), c.code) << c.name;
}

// Android keeps its connection: request after request, in pieces of any size.
TEST(HttpRequests, AKeptConnectionGivesEachRequestInOrderWhateverThePieces) {
    // Three requests in one stream; the last is HTTP/1.0 with no headers and no body.
    const std::string stream = get("/?content=1") + post("application/json", R"({"content":"2"})") +
                               "GET /?content=3 HTTP/1.0\r\n\r\n";
    // The stream is fed whole, a byte at a time, and in 7-byte pieces that cut requests at
    // arbitrary places. Each feed returns only the requests completed so far.
    for (const std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{7}}) {
        HttpRequests requests;
        std::vector<std::string> codes;
        std::vector<bool> kept;
        // substr clamps the last piece at the stream's end.
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            for (const HttpRequest& request : requests.feed(std::string_view(stream).substr(at, piece))) {
                codes.push_back(codeOfRequest(request).value_or("-"));
                kept.push_back(request.keepAlive);
            }
        }
        EXPECT_EQ(codes, (std::vector<std::string>{"1", "2", "3"})) << piece;
        EXPECT_EQ(kept, (std::vector<bool>{true, true, false})) << "HTTP/1.0 closes";
        // After the stream, no error is set and no partly read request remains.
        EXPECT_FALSE(requests.error());
        EXPECT_FALSE(requests.midRequest());
    }
}

// Each refusal sets the status to answer with: 400 for bytes that are not HTTP, 413 for a body too
// large, and 431 for headers or a target too large.
TEST(HttpRequests, WhatNoAppSendsIsRefusedWithItsStatus) {
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    };
    // The chunked case announces one chunk of 0x10001 bytes, one byte past 64 KiB.
    const Case cases[] = {
        {"not HTTP", "\x16\x03\x01 hello there\r\n\r\n", 400},
        {"a body announced of 50 MB", "POST / HTTP/1.1\r\nContent-Length: 52428800\r\n\r\n", 413},
        {"a body past 64 KiB in chunks",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10001\r\n" + std::string(0x10001, 'x') + "\r\n", 413},
        {"70 KB of headers", "GET / HTTP/1.1\r\nX-Big: " + std::string(70000, 'h') + "\r\n\r\n", 431},
        {"a target past 8 KiB", "GET /?content=" + std::string(9000, 'c') + " HTTP/1.1\r\n\r\n", 431},
    };
    for (const Case& c : cases) {
        HttpRequests requests;
        EXPECT_TRUE(requests.feed(c.bytes).empty()) << c.name;
        EXPECT_EQ(requests.error(), c.status) << c.name;
        // Once a status is set, the parser returns no more requests, even for a well-formed one
        // fed afterwards.
        EXPECT_TRUE(requests.feed(get("/?content=after")).empty()) << c.name << ": nothing is read after";
    }
}

TEST(ScanRequests, AnswersCarryTheirStatusAndLength) {
    // With the third argument true, the answer has no Connection header. The bad-request answer,
    // given false, ends its headers with Connection: close.
    EXPECT_EQ(answerText(Answer::Typed, "ok", true),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 2\r\n\r\nok");
    EXPECT_EQ(answerText(Answer::NotTyped, "", false).substr(0, 33), "HTTP/1.1 503 Service Unavailable\r");
    EXPECT_NE(answerText(Answer::BadRequest, "", false).find("Connection: close\r\n\r\n"), std::string::npos);
    // A malformed escape and a cut-off one are left in the text as they are.
    EXPECT_EQ(formDecoded("%zz%4"), "%zz%4");
}

}  // namespace
