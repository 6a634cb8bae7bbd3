#pragma once
// Codes one per line, as network scanners, serial bridges and keyboard apps
// send them over a connection they keep open: CR, LF or CR LF ends a code,
// wherever the network cut the stream.  Or, as industrial readers frame
// them, a code between STX (0x02) and ETX (0x03), what stands outside a
// frame dropped.  What a connection sent waits here as
// bytes and is cut into lines only as they are taken, so that a sender held
// back costs no more than what was read.  Free of the platform.
#include <cstddef>
#include <optional>
#include <string_view>

#include "../base/Text.h"
#include "ScanLimits.h"

enum class Framing { Lines, StxEtx };

class LineFramer {
public:
    explicit LineFramer(Framing framing = Framing::Lines) : framing_(framing) {}

    // A line that goes past this without a break is no code: it is given
    // cut here, marked too long, and the rest up to the next break is skipped.
    static constexpr std::size_t CapBytes = MaxCodeBytes;

    struct Line {
        std::string_view bytes;  // valid until the next call
        bool tooLong = false;    // then bytes holds its first CapBytes + 1
        bool broken = false;     // the unterminated end of a connection that broke
    };

    void take(std::string_view bytes);
    // The connection is closed: an unterminated last line is a line too,
    // marked broken when the connection ended with an error (a frame
    // without its ETX is always broken: it was cut short).
    void close(bool broken = false) {
        closed_ = true;
        broken_ = broken;
    }
    // The next complete line, none until more comes.  Empty lines are skipped.
    std::optional<Line> next();
    // Closed, and every line given.
    bool done() const { return closed_ && at_ == input_.size() && partial_.empty(); }

private:
    std::optional<Line> nextFrame();
    // A code past the cap: given cut, once, the rest up to its end skipped.
    bool overCap(std::string_view piece, std::size_t end);
    // The code's start that waited, and its last piece.
    Line joined(std::string_view piece, bool broken = false);

    Framing framing_;
    bool inFrame_ = false;  // an STX came, and its ETX has not
    Text input_;         // what came and was not cut into lines yet, from at_
    std::size_t at_ = 0;
    Text partial_;       // a line's start whose break has not come yet
    Text given_;         // the line last given, when it was not in input_ whole
    bool afterCr_ = false;   // an LF next ends nothing: it belongs to the CR
    bool skipping_ = false;  // the rest of a line too long
    bool closed_ = false;
    bool broken_ = false;
};
