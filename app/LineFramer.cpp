#include "LineFramer.h"

bool LineFramer::overCap(std::string_view piece, std::size_t end) {
    if (skipping_ || partial_.size() + piece.size() <= CapBytes) return false;
    partial_ += piece.substr(0, CapBytes + 1 - partial_.size());
    given_ = std::move(partial_);
    partial_.clear();
    skipping_ = true;
    at_ = end;
    return true;
}

LineFramer::Line LineFramer::joined(std::string_view piece, bool broken) {
    given_ = std::move(partial_);
    given_ += piece;
    partial_.clear();
    return Line{given_, false, broken};
}

void LineFramer::take(std::string_view bytes) {
    // What was cut into lines is dropped first, so the input holds only
    // what waits.
    if (at_ > 0) {
        input_.erase(0, at_);
        at_ = 0;
    }
    input_ += bytes;
}

std::optional<LineFramer::Line> LineFramer::next() {
    if (framing_ == Framing::StxEtx) return nextFrame();
    while (at_ < input_.size()) {
        if (afterCr_) {
            afterCr_ = false;
            if (input_[at_] == '\n') {
                ++at_;
                continue;
            }
        }
        const std::size_t lineBreak = input_.find_first_of("\r\n", at_);
        const std::size_t end = lineBreak == Text::npos ? input_.size() : lineBreak;
        const std::string_view piece(input_.data() + at_, end - at_);
        if (overCap(piece, end)) return Line{given_, true};
        at_ = end;
        if (lineBreak == Text::npos) {
            if (!skipping_) partial_ += piece;
            break;
        }
        afterCr_ = input_[lineBreak] == '\r';
        ++at_;
        if (skipping_) {
            skipping_ = false;
            continue;
        }
        if (partial_.empty()) {
            if (piece.empty()) continue;  // an empty line
            return Line{piece, false};    // whole in the input: no copy
        }
        return joined(piece);
    }
    if (at_ == input_.size() && at_ > 0) {
        input_.clear();
        at_ = 0;
    }
    if (closed_ && !partial_.empty()) return joined({}, broken_);
    return std::nullopt;
}

// A frame's bytes up to ETX; an STX inside a frame begins it again (the
// frame before was cut short), and what stands outside one is dropped.
std::optional<LineFramer::Line> LineFramer::nextFrame() {
    constexpr char Stx = '\x02';
    while (at_ < input_.size()) {
        if (!inFrame_) {
            const std::size_t stx = input_.find(Stx, at_);
            at_ = stx == Text::npos ? input_.size() : stx + 1;
            inFrame_ = stx != Text::npos;
            partial_.clear();
            skipping_ = false;
            continue;
        }
        const std::size_t mark = input_.find_first_of("\x02\x03", at_);  // STX or ETX
        const std::size_t end = mark == Text::npos ? input_.size() : mark;
        const std::string_view piece(input_.data() + at_, end - at_);
        if (overCap(piece, end)) return Line{given_, true};
        at_ = end;
        if (mark == Text::npos) {
            if (!skipping_) partial_ += piece;
            break;
        }
        if (input_[mark] == Stx) {  // a new frame: the one before was cut short, and is told
            ++at_;
            const bool cut = !skipping_ && (!partial_.empty() || !piece.empty());
            skipping_ = false;
            if (!cut) continue;
            return joined(piece, true);
        }
        ++at_;
        inFrame_ = false;
        if (skipping_) {
            skipping_ = false;
            continue;
        }
        if (partial_.empty()) {
            if (piece.empty()) continue;  // an empty frame
            return Line{piece, false};
        }
        return joined(piece);
    }
    if (at_ == input_.size() && at_ > 0) {
        input_.clear();
        at_ = 0;
    }
    if (closed_ && inFrame_ && !partial_.empty()) {
        inFrame_ = false;
        return joined({}, true);  // cut short by the close
    }
    return std::nullopt;
}
