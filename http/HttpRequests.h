#pragma once
// The requests of one HTTP connection, read from its bytes as they come,
// by llhttp (the parser of Node.js, from Debian's node-llhttp, built into
// the program): a library that has met every odd client, where a hand-made
// parser would not have.  What a connection may hold is bounded: 8 KiB of
// request line and headers, 64 KiB of body.  Free of the platform.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HttpRequest {
    std::string method;       // "GET", "POST", ...
    std::string target;       // "/?content=..." as it came
    std::string contentType;  // the header's value, as it came
    std::string body;
    bool keepAlive = false;   // the connection stays open after the answer
};

class HttpRequests {
public:
    static constexpr std::size_t MaxHeaderBytes = 8 << 10;
    static constexpr std::size_t MaxBodyBytes = 64 << 10;

    HttpRequests();
    ~HttpRequests();
    HttpRequests(const HttpRequests&) = delete;
    HttpRequests& operator=(const HttpRequests&) = delete;

    // The requests the bytes complete, in order.  After an error nothing
    // more is read: its status is error() (400, 413 or 431).
    std::vector<HttpRequest> feed(std::string_view bytes);
    std::optional<int> error() const { return error_; }
    // Bytes of a request begun and not finished: its time runs.
    bool midRequest() const { return midRequest_; }

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
    std::optional<int> error_;
    bool midRequest_ = false;
};
