// A connection's bytes, any of them, cut in two anywhere: the requests read
// from them, and the codes those carry.  Nothing is read past the bounds,
// and an error is one of the three statuses.
#include <cstdlib>
#include <string>

#include "http/HttpRequests.h"
#include "http/ScanRequests.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size ? data[0] % (size + 1) : 0;
    HttpRequests requests;
    for (const std::string_view piece : {bytes.substr(0, cut), bytes.substr(cut)}) {
        for (const HttpRequest& request : requests.feed(piece)) {
            check(request.body.size() <= HttpRequests::MaxBodyBytes);
            check(request.target.size() <= HttpRequests::MaxHeaderBytes);
            if (const auto code = codeOfRequest(request)) check(!code->empty() && code->size() <= request.body.size() + request.target.size());
        }
    }
    if (const auto error = requests.error()) check(*error == 400 || *error == 413 || *error == 431);
    return 0;
}
