#include "ScanRequests.h"

#include <nlohmann/json.hpp>

#include "../base/TextRules.h"
#include "../encoding/Utf8.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isFormType(std::string_view contentType) {
    const std::string_view type = trimSpaces(contentType.substr(0, contentType.find(';')));
    return matchesWord(type, "application/x-www-form-urlencoded");
}

// A JSON object's string field "content", else "code".  None when the body
// is no JSON object at all; an empty one when it holds neither.
std::optional<std::string> jsonCode(std::string_view body) {
    const nlohmann::json object = nlohmann::json::parse(body, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    for (const char* name : {"content", "code"}) {
        const auto field = object.find(name);
        if (field != object.end() && field->is_string()) return field->get<std::string>();
    }
    return std::string();
}

// A code to type: not empty, well-formed UTF-8, and no zero byte in it
// (the scan path would end it there).
std::optional<std::string> typeable(std::optional<std::string> code) {
    if (!code || code->empty() || code->find('\0') != std::string::npos || !isUtf8(*code)) return std::nullopt;
    return code;
}

// What a browser asks of any site by itself: no scan.
bool askedByBrowsers(std::string_view name) {
    return matchesWord(name, "favicon.ico") || matchesWord(name, "robots.txt");
}

std::string_view withoutLeadingBlanks(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    while (!body.empty() && (body.front() == ' ' || body.front() == '\t' || body.front() == '\r' || body.front() == '\n'))
        body.remove_prefix(1);
    return body;
}

}  // namespace

std::string formDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '+') {
            decoded += ' ';
        } else if (text[at] == '%' && at + 2 < text.size() && hexValue(text[at + 1]) >= 0 && hexValue(text[at + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2]));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

std::optional<std::string> formField(std::string_view form, std::string_view name) {
    while (!form.empty()) {
        const std::size_t end = std::min(form.find('&'), form.size());
        const std::string_view pair = form.substr(0, end);
        const std::size_t equals = pair.find('=');
        if (formDecoded(pair.substr(0, equals)) == name)
            return equals == std::string_view::npos ? std::string() : formDecoded(pair.substr(equals + 1));
        form.remove_prefix(std::min(end + 1, form.size()));
    }
    return std::nullopt;
}

std::optional<std::string> codeOfRequest(const HttpRequest& request) {
    if (request.method == "POST") {
        const std::string_view body = withoutLeadingBlanks(request.body);
        const bool saysJson = request.contentType.find("json") != std::string::npos;
        if (body.starts_with('{') || saysJson) return typeable(jsonCode(body));  // JSON cut short: none
        // A plain body sent with a form's type (as curl -d and many
        // libraries do) is the code itself.
        if (isFormType(request.contentType)) {
            if (auto code = formField(body, "content")) return typeable(std::move(code));
            if (auto code = formField(body, "code")) return typeable(std::move(code));
            if (body.find('=') != std::string_view::npos) return std::nullopt;
        }
        return typeable(std::string(request.body));
    }
    if (request.method != "GET") return std::nullopt;
    const std::string_view target = request.target;
    // The last "?": a URL entered with "?content=" and an app that adds its
    // own query gives "/?content=?content=CODE&format=...".
    const std::size_t question = target.rfind('?');
    if (question != std::string_view::npos) {
        const std::string_view query = target.substr(question + 1);
        if (auto code = formField(query, "content")) return typeable(std::move(code));
        return typeable(formField(query, "code"));
    }
    // "GET, simply add content": the URL as entered, then the code.
    const std::string_view last = target.substr(target.rfind('/') + 1);
    if (askedByBrowsers(last)) return std::nullopt;
    return typeable(formDecoded(last));
}

int statusOf(Answer answer) {
    switch (answer) {
    case Answer::Typed:
    case Answer::Ignored: return 200;
    case Answer::Received: return 202;
    case Answer::NotTyped:
    case Answer::Busy: return 503;
    case Answer::BadRequest: return 400;
    case Answer::Forbidden: return 403;
    case Answer::TooLarge: return 413;
    case Answer::HeadersTooLarge: return 431;
    case Answer::Timeout: return 408;
    }
    return 500;
}

std::string answerText(Answer answer, std::string_view body, bool keepAlive) {
    const char* reason = "OK";
    switch (statusOf(answer)) {
    case 202: reason = "Accepted"; break;
    case 503: reason = "Service Unavailable"; break;
    case 400: reason = "Bad Request"; break;
    case 403: reason = "Forbidden"; break;
    case 413: reason = "Content Too Large"; break;
    case 431: reason = "Request Header Fields Too Large"; break;
    case 408: reason = "Request Timeout"; break;
    }
    return "HTTP/1.1 " + std::to_string(statusOf(answer)) + " " + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           (keepAlive ? "\r\n" : "\r\nConnection: close\r\n") + "\r\n" + std::string(body);
}
