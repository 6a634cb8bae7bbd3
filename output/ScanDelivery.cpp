#include "ScanDelivery.h"

#include <algorithm>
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

// The window in front is asked at most once while one message is handled:
// it is the same for every scan that goes on then.
class ScanDelivery::Event {
public:
    explicit Event(ScanDelivery& delivery) : delivery_(delivery), outer_(delivery.front_) {}
    ~Event() { delivery_.front_ = outer_; }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

private:
    ScanDelivery& delivery_;
    std::optional<Foreground> outer_;
};

Foreground ScanDelivery::front() {
    if (!front_) front_ = desktop_.foreground();
    return *front_;
}

// A template that is the default's sends as the program always did.
void ScanDelivery::setTyping(TypingSettings settings) {
    typing_ = std::move(settings);
    const auto* steps = std::get_if<std::vector<TemplateStep>>(&typing_.output);
    shaped_ = steps && !isDefaultOutput(*steps);
}

void ScanDelivery::deliver(ScanJob job) {
    const Event event(*this);
    job.arrivedAt = desktop_.nowMs();
    if (job.run) {
        // The window in front when a run begins is its window, if it can be
        // typed into; if not, the first that can be and stays in front.
        if (!job.run->target.window && job.run->pending == 0 && runMayTake(front())) job.run->target = front();
    } else {
        job.target = front();
    }
    if (waiting_.size() >= MaxWaiting) {
        if (job.run) ++job.run->pending;
        report(job, NotTyped::QueueFull);
        return;
    }
    waiting_.push_back(std::move(job));
    if (const auto& run = waiting_.back().run) ++run->pending;
    pump();
}

void ScanDelivery::refuse(ScanJob job, NotTyped why) {
    if (job.run) {
        job.refused = why;
        deliver(std::move(job));
        return;
    }
    report(job, why);
}

// Every outcome goes out here, once per scan.  A run is quiet from the
// moment its last scan is settled.
void ScanDelivery::report(const ScanJob& job, std::optional<NotTyped> failure) {
    if (job.run && --job.run->pending == 0) job.run->quietSince = desktop_.nowMs();
    if (failure)
        outcomes_.notTyped(job, *failure);
    else
        outcomes_.typed(job);
}

// A scan of a run waits while its window is not in front, or none that can
// be typed into is; its time starts again once the window is back.  A run
// whose window is gone waits no more: its scans fail.
bool ScanDelivery::heldForRun(ScanJob& job) {
    if (!runWaits(job)) return false;
    job.arrivedAt = desktop_.nowMs();
    return true;
}

bool ScanDelivery::runMayTake(const Foreground& window) {
    return !refusal(desktop_.checkTarget(window)) && !desktop_.partOfShell(window.window);
}

// A window must stay in front without a break to become the run's.  Asked
// for every waiting scan at every step: while the run's window is in front,
// nothing here asks the system anything.
bool ScanDelivery::runWaits(ScanJob& job) {
    if (!job.run) return false;
    ScanRun& run = *job.run;
    const Foreground now = front();
    if (run.target.window) {
        job.target = run.target;
        if (now.window == run.target.window) return refusal(desktop_.checkTarget(now)).has_value();
        return desktop_.windowExists(run.target.window);  // gone: its scans fail
    }
    if (!runMayTake(now)) {
        run.candidate = {};
    } else if (run.candidate.window != now.window) {
        run.candidate = now;
        run.candidateSince = desktop_.nowMs();
    } else if (desktop_.nowMs() >= run.candidateSince + AdoptAfterMs) {
        run.target = now;
        job.target = now;
        return false;
    }
    return true;
}

// The first waiting scan that may go now becomes the current one.  Scans
// of other windows pass those held for their run's window.
bool ScanDelivery::takeNext() {
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (heldForRun(*it)) continue;
        current_ = std::move(*it);
        waiting_.erase(it);
        return true;
    }
    return false;
}

void ScanDelivery::onResume() {
    const Event event(*this);
    if (stage_ == Stage::Opening && !retryOpening()) return;
    if (stage_ == Stage::Typing) typeNextStroke();  // a paste waited for the clipboard
    pump();
}

// The clipboard could not be opened for the current scan: once more.
// False while it still cannot, with the next try armed.
bool ScanDelivery::retryOpening() {
    if (attempt()) return true;
    arm();
    return false;
}

void ScanDelivery::pump() {
    expireWaiting();
    while (stage_ == Stage::Ready && (current_ || takeNext()))
        if (!attempt()) break;
    arm();
}

// A scan held for its run's window is not expired: its time has not begun;
// nor is one behind a scan that types at its pace.
void ScanDelivery::expireWaiting() {
    if (waitingFrozen()) return;
    const uint64_t now = desktop_.nowMs();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (heldForRun(*it) || now < it->arrivedAt + ReadTimeoutMs) {
            ++it;
            continue;
        }
        const ScanJob job = std::move(*it);
        it = waiting_.erase(it);
        report(job, job.refused.value_or(NotTyped::NeverRead));
    }
}

bool ScanDelivery::attempt() {
    if (current_->refused) {
        finish(current_->refused);
        return true;
    }
    // A template that cannot be read sends nothing in any other shape.
    const auto* steps = std::get_if<std::vector<TemplateStep>>(&typing_.output);
    if (!steps) {
        finish(NotTyped::OutputWrong);
        return true;
    }
    const Foreground now = front();
    if (now.window != current_->target.window) {
        const uintptr_t target = current_->target.window;
        finish(!target                                         ? NotTyped::NoTarget
               : current_->run && !desktop_.windowExists(target) ? NotTyped::WindowClosed
                                                               : NotTyped::WindowChanged);
        return true;
    }
    if (const auto refused = refusal(desktop_.checkTarget(now))) {
        finish(refused);
        return true;
    }
    // Too little of its time is left for a window to read it: nothing is
    // pressed, rather than keys whose paste would be given up at once.
    if (desktop_.nowMs() + MinReadMs > current_->arrivedAt + ReadTimeoutMs) {
        finish(NotTyped::NeverRead);
        return true;
    }
    // What cannot be held fails this scan alone; what it put on the
    // clipboard goes with it.
    try {
        const HowTyped how = howTyped(typing_, typing_.mode == OutputMode::Auto ? desktop_.programNameOf(now) : Text());
        return shaped_ ? deliverShaped(how, *steps) : deliverAs(how);
    } catch (const std::exception&) {
        if (!current_) throw;  // the outcome's own report failed: it is told already
        desktop_.takeOffClipboard();
        finish(NotTyped::NoMemory);
        return true;
    }
}

// The strokes' events, exact whatever modifiers the user holds.
std::vector<KeyEvent> ScanDelivery::eventsOf(std::span<const KeyStroke> strokes) {
    return strokeEvents(desktop_.heldModifiers(), strokes, [this](uint8_t key) { return desktop_.scanCodeOf(key); });
}

// All of the events, or false: then no key that went down stays down.
bool ScanDelivery::sendAll(const std::vector<KeyEvent>& events) {
    const std::size_t inserted = desktop_.sendInput(events);
    if (inserted >= events.size()) return true;
    if (const std::vector<KeyEvent> ups = keysLeftDown(std::span(events).first(inserted)); !ups.empty())
        desktop_.sendInput(ups);
    return false;
}

bool ScanDelivery::placeAndPress(uint32_t keyDelayMs) {
    const bool offerStands = nextOffer_ == NextOffer::Standing;
    nextOffer_ = NextOffer::None;  // what is offered from here on is this scan's
    switch (desktop_.placeOnClipboard(current_->code, current_->codePage, offerStands)) {
    case Placement::Busy:
        if (stage_ != Stage::Opening) {
            stage_ = Stage::Opening;
            deadline_ = desktop_.nowMs() + OpenTimeoutMs;
        } else if (desktop_.nowMs() >= deadline_) {
            finish(NotTyped::ClipboardBusy);
            return true;
        }
        return false;
    case Placement::Failed: finish(NotTyped::ClipboardFailed); return true;
    case Placement::Placed: quickRetries_ = 0; break;
    }
    std::vector<KeyStroke> strokes{KeyStroke::paste()};
    addKeyStrokes(strokes, current_->keysAfter);
    if (keyDelayMs > 0) {
        beginTyping(std::move(strokes), {}, keyDelayMs);
        return stage_ == Stage::Ready;
    }
    if (!sendAll(eventsOf(strokes))) {
        desktop_.takeOffClipboard();
        finish(NotTyped::InputRefused);
        return true;
    }
    stage_ = Stage::AwaitingRead;
    slot_ = front();
    // The scan's own time runs from its arrival, however long it waited.
    deadline_ = current_->arrivedAt + ReadTimeoutMs;
    return false;
}

// The current scan's outcome is told; the stage is the caller's.
void ScanDelivery::settle(std::optional<NotTyped> failure) {
    const ScanJob job = std::move(*current_);
    current_.reset();
    report(job, failure);
}

// The current scan is settled and the slot is free; the next one goes on
// when pump runs again.
void ScanDelivery::finish(std::optional<NotTyped> failure) {
    stage_ = Stage::Ready;
    settle(failure);
}

// The paste is not typed, but its keys may still be carried out: the slot
// stays taken, with nothing of a scan's left on the clipboard, until the
// window reads the placeholder, is gone, or the user has moved on.  A
// window that never does is hung as far as its scans go: each fails after
// its time.
void ScanDelivery::giveUp(NotTyped why) {
    stage_ = Stage::Held;
    placeholderStands_ = desktop_.leavePlaceholder();
    settle(why);
}

void ScanDelivery::release() {
    stage_ = Stage::Ready;
    slot_ = {};
}

// The user has moved on, or the window is gone: its keys can no longer
// paste into the window that the next scan goes to.
bool ScanDelivery::slotLeft() { return !desktop_.windowExists(slot_.window) || front().window != slot_.window; }

// Called while the target waits for the rendered data, with the clipboard
// open on its side: the next scan can only go on after this message, and the
// offer for a later one can only be made once the target has closed it.
void ScanDelivery::onPasteRead(bool rendered) {
    const Event event(*this);
    switch (stage_) {
    case Stage::AwaitingRead:
        if (waiting_.empty() && rendered) {
            nextOffer_ = NextOffer::Due;
            renewBy_ = desktop_.nowMs() + OpenRetryMs + OpenTimeoutMs;
        }
        quickRetries_ = QuickRetries;
        // Its keys are spent either way: a read that got no data pasted nothing.
        finish(rendered ? std::nullopt : std::optional(NotTyped::ClipboardFailed));
        break;
    case Stage::Held:
        if (!placeholderStands_) return;
        release();  // the late keys pasted nothing
        break;
    case Stage::Typing:
        // Told once its Enter or Tab has gone too; a paste after it goes
        // once the reader has closed the clipboard.  A read while no paste
        // of the scan's is unread was of what stood, as between scans.
        if (pace_.unread) {
            const bool awaited = pasteAwaitsRead();
            pace_.unread = false;
            pace_.renderFailed = pace_.renderFailed || !rendered;
            if (awaited || !rendered) {
                quickRetries_ = QuickRetries;
                desktop_.wakeSoon();
            }
        } else if (nextOffer_ == NextOffer::Standing) {
            nextOffer_ = NextOffer::None;
        }
        return;
    case Stage::Ready:
    case Stage::Opening:
        // Pasted between scans: what it rendered stays on the clipboard.
        if (nextOffer_ == NextOffer::Standing) nextOffer_ = NextOffer::None;
        return;
    }
    if (!waiting_.empty()) desktop_.wakeSoon();
    arm();
}

bool ScanDelivery::readerCounts() {
    const Event event(*this);
    const bool pending = stage_ == Stage::Typing || stage_ == Stage::AwaitingRead || stage_ == Stage::Held;
    const Foreground target = pending ? slot_ : front();
    const std::optional<uint32_t> reader = desktop_.clipboardReader();
    if (!reader) return true;  // nothing is known of it
    if (*reader == target.processId) return true;
    return target.window && desktop_.focusProcessOf(target) == *reader;
}

void ScanDelivery::onClipboardTaken() {
    const Event event(*this);
    nextOffer_ = NextOffer::None;
    if (stage_ == Stage::AwaitingRead) {
        giveUp(NotTyped::ClipboardTaken);
    } else if (stage_ == Stage::Typing && (pace_.unread || (pace_.pasted && pastesToCome()))) {
        endTyping(NotTyped::ClipboardTaken);
    } else if (stage_ == Stage::Held) {
        placeholderStands_ = false;
    }
    arm();
}

void ScanDelivery::renewOffer() {
    const Placement placed = desktop_.renewOffer();
    if (placed == Placement::Busy && desktop_.nowMs() < renewBy_) return;  // tried again at the next tick
    nextOffer_ = placed == Placement::Placed ? NextOffer::Standing : NextOffer::None;
}

void ScanDelivery::onTimer() {
    const Event event(*this);
    const uint64_t now = desktop_.nowMs();
    switch (stage_) {
    case Stage::Ready:
        if (nextOffer_ == NextOffer::Due) renewOffer();
        break;
    case Stage::Opening:
        if (retryOpening()) break;
        return;
    case Stage::Typing: typeNextStroke(); break;
    case Stage::AwaitingRead:
        if (now >= deadline_)
            giveUp(NotTyped::NeverRead);
        else if (slotLeft())
            giveUp(NotTyped::WindowChanged);
        if (stage_ == Stage::Held && slotLeft()) release();
        break;
    case Stage::Held:
        if (slotLeft()) release();
        break;
    }
    pump();
}

// One timer serves every wait: the next thing due, whichever it is.
void ScanDelivery::arm() {
    const uint64_t now = desktop_.nowMs();
    std::optional<uint64_t> due;
    const auto by = [&](uint64_t at) { due = due ? std::min(*due, at) : at; };
    switch (stage_) {
    case Stage::Ready:
        if (nextOffer_ == NextOffer::Due) by(now + OpenRetryMs);
        break;
    case Stage::Opening:
        by(now + OpenRetryMs);
        if (quickRetries_ > 0) {
            --quickRetries_;
            desktop_.wakeSoon();
        }
        break;
    case Stage::Typing:
        by(pasteAwaitsRead() ? now + SlotCheckMs : pace_.nextAt);
        if (shaped_ && pace_.unread) by(pace_.pastedAt + ReadTimeoutMs);
        if (pace_.openBy && quickRetries_ > 0) {
            --quickRetries_;
            desktop_.wakeSoon();
        }
        break;
    case Stage::AwaitingRead:
        by(deadline_);
        by(now + SlotCheckMs);
        break;
    case Stage::Held: by(now + SlotCheckMs); break;
    }
    // Held scans are looked at again until their window is back.  While a
    // scan types at its pace, the time of those behind it stands still.
    bool holding = false;
    for (ScanJob& job : waiting_) {
        if (runWaits(job))
            holding = true;
        else if (!waitingFrozen())
            by(job.arrivedAt + ReadTimeoutMs);
    }
    if (holding) by(now + SlotCheckMs);
    if (holding != holding_) {
        holding_ = holding;
        outcomes_.waitingForWindow(holding);
    }
    desktop_.wakeAfter(due ? static_cast<uint32_t>(std::max<uint64_t>(*due, now + 1) - now) : 0);
}
