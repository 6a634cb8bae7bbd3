#include "ScanLimits.h"

#include "../encoding/CodeEncoding.h"
#include "../encoding/Utf8.h"

Text listedStart(std::string_view code, uint32_t codePage, const CodePageFacts& facts) {
    if (codePage == Utf8CodePage || facts.utf8) return Text(utf8Start(code, ListedStartBytes)) + Text(Utf8CutMark);
    std::size_t end = 0;
    while (end < code.size()) {
        // A lead byte and its trail byte stay together; a lead byte with
        // nothing after it is left out.
        std::size_t step = facts.lead(code[end]) ? 2 : 1;
        if (step == 2 && facts.fourByteSequences && end + 1 < code.size() && code[end + 1] >= '0' && code[end + 1] <= '9')
            step = 4;
        if (end + step > ListedStartBytes || end + step > code.size()) break;
        end += step;
    }
    return Text(code.substr(0, end)) + facts.ellipsis;
}
