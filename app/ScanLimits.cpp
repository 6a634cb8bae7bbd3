#include "ScanLimits.h"

#include "../encoding/CodeEncoding.h"
#include "../encoding/Utf8.h"

Text listedStart(std::string_view code, uint32_t codePage) {
    if (codePage == Utf8CodePage) return Text(utf8Start(code, ListedStartBytes)) + Text(Utf8CutMark);
    std::size_t end = 0;
    while (end < code.size()) {
        // A GBK lead byte and its trail byte stay together.
        const std::size_t step = static_cast<unsigned char>(code[end]) >= 0x80 ? 2 : 1;
        if (end + step > ListedStartBytes || end + step > code.size()) break;
        end += step;
    }
    return Text(code.substr(0, end)) + Text(codePage == AnsiCodePage ? CutMark : AsciiCutMark);
}
