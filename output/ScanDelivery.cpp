#include "ScanDelivery.h"

#include <utility>

namespace {

std::optional<NotTyped> refusal(TargetVerdict verdict) {
    switch (verdict) {
    case TargetVerdict::Typeable: return std::nullopt;
    case TargetVerdict::Elevated: return NotTyped::Elevated;
    case TargetVerdict::NoTarget:
    case TargetVerdict::OwnWindow: break;
    }
    return NotTyped::NoTarget;
}

}  // namespace

void ScanDelivery::deliver(ScanJob job) {
    if (waiting_.size() >= MaxWaiting) {
        outcomes_.notTyped(job, NotTyped::QueueFull);
        return;
    }
    waiting_.push_back(std::move(job));
    pump();
}

void ScanDelivery::pump() {
    while (stage_ == Stage::Ready && (current_ || !waiting_.empty())) {
        if (!current_) {
            current_ = std::move(waiting_.front());
            waiting_.pop_front();
        }
        if (!attempt()) return;
    }
}

bool ScanDelivery::attempt() {
    if (const auto refused = refusal(desktop_.checkTarget())) {
        finish(refused);
        return true;
    }
    if (current_->typeIt) {
        typeCurrent();
        return true;
    }
    const bool offerStands = nextOffer_ == NextOffer::Standing;
    nextOffer_ = NextOffer::None;  // what is offered from here on is this scan's
    switch (desktop_.placeOnClipboard(current_->code, offerStands)) {
    case Placement::Busy:
        if (stage_ != Stage::Opening) {
            stage_ = Stage::Opening;
            deadline_ = desktop_.nowMs() + OpenTimeoutMs;
        } else if (desktop_.nowMs() >= deadline_) {
            finish(NotTyped::ClipboardBusy);
            return true;
        }
        desktop_.wakeAfter(OpenRetryMs);
        return false;
    case Placement::Failed: finish(NotTyped::ClipboardFailed); return true;
    case Placement::Placed: break;
    }
    const std::vector<KeyEvent> events = pasteSequence(
        desktop_.heldModifiers(), current_->keysAfter, [this](uint8_t key) { return desktop_.scanCodeOf(key); });
    if (desktop_.sendInput(events) < events.size()) {
        desktop_.takeOffClipboard();
        finish(NotTyped::InputRefused);
        return true;
    }
    stage_ = Stage::AwaitingRead;
    deadline_ = desktop_.nowMs() + ReadTimeoutMs;
    desktop_.wakeAfter(ReadTimeoutMs);
    return false;
}

// Typed as characters, the clipboard untouched: the scan is done once the
// events are in the input stream.
void ScanDelivery::typeCurrent() {
    const std::vector<KeyEvent> events =
        typingSequence(desktop_.heldModifiers(), desktop_.utf16Of(current_->code), current_->keysAfter,
                       [this](uint8_t key) { return desktop_.scanCodeOf(key); });
    finish(desktop_.sendInput(events) < events.size() ? std::optional(NotTyped::InputRefused) : std::nullopt);
}

// The current scan is settled; the next one goes on when pump runs again.
void ScanDelivery::finish(std::optional<NotTyped> failure) {
    const ScanJob job = std::move(*current_);
    current_.reset();
    stage_ = Stage::Ready;
    desktop_.wakeAfter(nextOffer_ == NextOffer::Due ? OpenRetryMs : 0);
    if (failure)
        outcomes_.notTyped(job, *failure);
    else
        outcomes_.typed(job);
}

// Called while the target waits for the rendered data, with the clipboard
// open on its side: the next scan can only go on after this message, and the
// offer for a later one can only be made once the target has closed it.
void ScanDelivery::onPasteRead() {
    if (stage_ == Stage::AwaitingRead) {
        if (waiting_.empty()) {
            nextOffer_ = NextOffer::Due;
            renewBy_ = desktop_.nowMs() + OpenRetryMs + OpenTimeoutMs;
        }
        settleAwaited(std::nullopt);
    } else if (nextOffer_ == NextOffer::Standing) {
        nextOffer_ = NextOffer::None;  // pasted between scans: what it rendered stays on the clipboard
    }
}

void ScanDelivery::onClipboardTaken() {
    nextOffer_ = NextOffer::None;
    settleAwaited(NotTyped::ClipboardTaken);
}

void ScanDelivery::renewOffer() {
    const Placement placed = desktop_.renewOffer();
    if (placed == Placement::Busy && desktop_.nowMs() < renewBy_) {
        desktop_.wakeAfter(OpenRetryMs);
        return;
    }
    nextOffer_ = placed == Placement::Placed ? NextOffer::Standing : NextOffer::None;
    desktop_.wakeAfter(0);
}

void ScanDelivery::settleAwaited(std::optional<NotTyped> failure) {
    if (stage_ != Stage::AwaitingRead) return;
    finish(failure);
    if (!waiting_.empty()) desktop_.wakeSoon();
}

void ScanDelivery::onTimer() {
    switch (stage_) {
    case Stage::Ready:
        if (nextOffer_ == NextOffer::Due)
            renewOffer();
        else
            desktop_.wakeAfter(0);
        return;
    case Stage::Opening:
        if (attempt()) pump();
        return;
    case Stage::AwaitingRead:
        if (desktop_.nowMs() < deadline_) {
            desktop_.wakeAfter(static_cast<uint32_t>(deadline_ - desktop_.nowMs()));
            return;
        }
        stage_ = Stage::Ready;  // taking it off empties the clipboard: not a theft
        desktop_.takeOffClipboard();
        finish(NotTyped::NeverRead);
        pump();
        return;
    }
}
