#include "LineFramer.h"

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
        if (!skipping_ && partial_.size() + piece.size() > CapBytes) {
            partial_ += piece.substr(0, CapBytes + 1 - partial_.size());
            given_ = std::move(partial_);
            partial_.clear();
            skipping_ = true;
            at_ = end;
            return Line{given_, true};
        }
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
        given_ = std::move(partial_);
        given_ += piece;
        partial_.clear();
        return Line{given_, false};
    }
    if (at_ == input_.size() && at_ > 0) {
        input_.clear();
        at_ = 0;
    }
    if (closed_ && !partial_.empty()) {
        given_ = std::move(partial_);
        partial_.clear();
        return Line{given_, false, broken_};
    }
    return std::nullopt;
}
