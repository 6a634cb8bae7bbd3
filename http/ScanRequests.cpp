#include "ScanRequests.h"

#include <nlohmann/json.hpp>

#include "../base/TextRules.h"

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

std::optional<std::string> nonEmpty(std::optional<std::string> code) {
    if (code && code->empty()) return std::nullopt;
    return code;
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
        const std::string_view body = request.body;
        const std::string_view trimmed = trimSpaces(body);
        if (trimmed.starts_with('{')) return nonEmpty(jsonCode(body));  // JSON cut short: none
        if (isFormType(request.contentType)) {
            if (auto code = formField(body, "content")) return nonEmpty(std::move(code));
            return nonEmpty(formField(body, "code"));
        }
        return nonEmpty(std::string(body));
    }
    if (request.method != "GET") return std::nullopt;
    const std::string_view target = request.target;
    const std::size_t question = target.find('?');
    if (question != std::string_view::npos) {
        const std::string_view query = target.substr(question + 1);
        if (auto code = formField(query, "content")) return nonEmpty(std::move(code));
        return nonEmpty(formField(query, "code"));
    }
    // "GET, simply add content": the URL as entered, then the code.
    return nonEmpty(formDecoded(target.substr(target.rfind('/') + 1)));
}

int statusOf(Answer answer) {
    switch (answer) {
    case Answer::Typed:
    case Answer::Ignored: return 200;
    case Answer::Received: return 202;
    case Answer::NotTyped: return 503;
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
