#pragma once
// Which code a request carries, and how it is answered: the rules of the
// phone apps that forward each scan over HTTP (Binary Eye's four request
// types, JSON posters).  Free of the platform.
#include <optional>
#include <string>
#include <string_view>

#include "HttpRequests.h"

// The code of a request, in UTF-8, or none (a request to refuse with 400):
// - GET: the query's "content" (or "code"); with no query, the last part of
//   the path;
// - POST: a JSON object's string "content" (or "code"), whatever the type
//   says; a form's "content" (or "code"); any other body as it is.
// Form values and the path are decoded as forms are: %XX, and "+" a space.
std::optional<std::string> codeOfRequest(const HttpRequest& request);

// "%XX" decoded and "+" a space; a "%" not followed by two hex digits
// stays as it is.
std::string formDecoded(std::string_view text);
// The value of a field of a form or a query ("a=1&b=2"), decoded.
std::optional<std::string> formField(std::string_view form, std::string_view name);

// What a request is answered with.
enum class Answer {
    Typed,       // 200
    Ignored,     // 200: the same code again within 0.3 s, typed once
    Received,    // 202: the outcome is not known yet
    NotTyped,    // 503, with the reason
    Busy,        // 503: more requests at once than wait for answers
    BadRequest,  // 400
    Forbidden,   // 403: not in Allow
    TooLarge,    // 413
    HeadersTooLarge,  // 431
    Timeout,     // 408: the request was not finished in time
};
int statusOf(Answer answer);
// The whole answer: status line, headers and the UTF-8 body.
std::string answerText(Answer answer, std::string_view body, bool keepAlive);
