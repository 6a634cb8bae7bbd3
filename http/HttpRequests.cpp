/*
 * Turns one connection's bytes into whole requests by driving llhttp with callbacks that fill in
 * one request at a time. feed hands the bytes to llhttp. The callbacks append the target, content
 * type and body to the current request, and count header bytes against the bound. When a request
 * completes it moves into a list that feed swaps out and returns. A callback that returns -1 stops
 * llhttp, and refusal records why.
 */
#include "HttpRequests.h"

#include <llhttp.h>

#include "../base/TextRules.h"

namespace {

constexpr int BadRequest = 400, TooLarge = 413, HeadersTooLarge = 431;

}  // namespace

struct HttpRequests::Parser {
    llhttp_t http{};
    llhttp_settings_t settings{};
    HttpRequest current;
    std::string field;  // the header being read, and whether its value is the content type's
    bool inValue = false, contentType = false;
    std::size_t headerBytes = 0;
    int refusal = 0;  // what a callback stopped the parser for
    bool begun = false;
    std::vector<HttpRequest> done;

    // Callbacks reach their Parser through the data pointer set at the end of the constructor.
    static Parser& of(llhttp_t* http) { return *static_cast<Parser*>(http->data); }

    // The request line and the headers together stay within their bound.
    int countHeader(std::size_t length) {
        // Only the target, field names and values count, not separators: a 100-byte target plus
        // 8100 header bytes is 8200, over 8192, giving 431.
        headerBytes += length;
        if (headerBytes <= MaxHeaderBytes) return 0;
        refusal = HeadersTooLarge;
        return -1;
    }

    Parser() {
        llhttp_settings_init(&settings);
        settings.on_message_begin = [](llhttp_t* h) {
            Parser& p = of(h);
            p.current = {};
            p.headerBytes = 0;
            p.begun = true;
            return 0;
        };
        settings.on_url = [](llhttp_t* h, const char* at, std::size_t length) {
            Parser& p = of(h);
            p.current.target.append(at, length);
            return p.countHeader(length);
        };
        settings.on_header_field = [](llhttp_t* h, const char* at, std::size_t length) {
            Parser& p = of(h);
            // A name may come in several pieces; a new name starts only after a value, so the old
            // one is cleared then.
            if (p.inValue) p.field.clear();
            p.inValue = false;
            p.field.append(at, length);
            return p.countHeader(length);
        };
        settings.on_header_value = [](llhttp_t* h, const char* at, std::size_t length) {
            Parser& p = of(h);
            // Decided once per value, at its first piece, when the whole name is known.
            if (!p.inValue) p.contentType = matchesWord(p.field, "content-type");
            p.inValue = true;
            if (p.contentType) p.current.contentType.append(at, length);
            return p.countHeader(length);
        };
        settings.on_headers_complete = [](llhttp_t* h) {
            Parser& p = of(h);
            p.field.clear();
            p.inValue = false;
            // A body announced larger than any code is refused before it comes.
            if ((h->flags & F_CONTENT_LENGTH) && h->content_length > MaxBodyBytes) {
                p.refusal = TooLarge;
                return -1;
            }
            p.current.method = llhttp_method_name(static_cast<llhttp_method_t>(h->method));
            return 0;
        };
        settings.on_body = [](llhttp_t* h, const char* at, std::size_t length) {
            Parser& p = of(h);
            // Checked per piece, so a chunked body with no Content-Length is bounded too: 65000
            // bytes held plus 600 more exceeds 65536, giving 413.
            if (p.current.body.size() + length > MaxBodyBytes) {
                p.refusal = TooLarge;
                return -1;
            }
            p.current.body.append(at, length);
            return 0;
        };
        settings.on_message_complete = [](llhttp_t* h) {
            Parser& p = of(h);
            p.current.keepAlive = llhttp_should_keep_alive(h) != 0;
            p.done.push_back(std::move(p.current));
            // Reset after the move so nothing moved-from is reused.
            p.current = {};
            p.begun = false;
            return 0;
        };
        llhttp_init(&http, HTTP_REQUEST, &settings);
        http.data = this;
    }
};

HttpRequests::HttpRequests() : parser_(std::make_unique<Parser>()) {}
HttpRequests::~HttpRequests() = default;

std::vector<HttpRequest> HttpRequests::feed(std::string_view bytes) {
    // Once an error is set it sticks, and later bytes are ignored.
    if (error_ || bytes.empty()) return {};
    Parser& p = *parser_;
    const llhttp_errno_t result = llhttp_execute(&p.http, bytes.data(), bytes.size());
    // A callback's own refusal wins; any other llhttp error is 400.
    if (result != HPE_OK) error_ = p.refusal ? p.refusal : BadRequest;
    // begun stays true from a message's start until it completes, even across feeds.
    midRequest_ = p.begun;
    std::vector<HttpRequest> done;
    // Swapping leaves the parser's list empty for the next feed.
    done.swap(p.done);
    return done;
}
