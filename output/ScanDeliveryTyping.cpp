// ScanDelivery: a scan typed in strokes rather than pasted in one input, at
// a pace, or in the shape of an "Output" template.
#include <algorithm>
#include <utility>

#include "../encoding/CodeEncoding.h"
#include "../encoding/Utf8.h"
#include "ScanDelivery.h"

// The code's strokes, then Enter or Tab: in one input when there is no
// pace, else one at a time.
bool ScanDelivery::deliverAs(const HowTyped& how) {
    if (how.mode == OutputMode::Paste) return placeAndPress(how.keyDelayMs);
    const Foreground window = front();
    const LayoutKeyOf layout = [&](char16_t unit) { return desktop_.layoutKey(window, unit); };
    std::vector<KeyStroke> strokes = codeStrokes(desktop_.utf16Of(current_->code, current_->codePage),
                                                 how.mode == OutputMode::Keys ? &layout : nullptr);
    addKeyStrokes(strokes, current_->keysAfter);
    if (how.keyDelayMs > 0) {
        beginTyping(std::move(strokes), {}, how.keyDelayMs);
        return stage_ == Stage::Ready;
    }
    // Typed as characters, the clipboard untouched: the scan is done once
    // the events are in the input stream.
    const bool sent = sendAll(eventsOf(strokes));
    finish(sent ? std::nullopt : std::optional(NotTyped::InputRefused));
    return true;
}

// The template's text goes as the scan's mode says: each run of it pasted
// whole, or typed stroke by stroke; its keys are pressed, its pauses waited.
bool ScanDelivery::deliverShaped(const HowTyped& how, const std::vector<TemplateStep>& steps) {
    const Foreground window = front();
    const LayoutKeyOf layout = [&](char16_t unit) { return desktop_.layoutKey(window, unit); };
    const FormatClock clock = [this](TemplateStep::Kind kind, std::string_view picture) {
        return desktop_.clockText(kind, picture);
    };
    std::vector<KeyStroke> strokes;
    std::vector<uint32_t> pauses{0};
    const auto add = [&](KeyStroke stroke) {
        strokes.push_back(std::move(stroke));
        pauses.push_back(0);
    };
    for (OutputAction& action :
         expandOutput(steps, desktop_.utf16Of(current_->code, current_->codePage), current_->keysAfter, clock)) {
        switch (action.kind) {
        case OutputAction::Kind::Text:
            if (how.mode == OutputMode::Paste) {
                add({KeyStroke::Kind::Paste, 0, 0, 0, std::move(action.text)});
            } else {
                for (KeyStroke& stroke : codeStrokes(action.text, how.mode == OutputMode::Keys ? &layout : nullptr))
                    add(std::move(stroke));
            }
            break;
        case OutputAction::Kind::Key: add({KeyStroke::Kind::Key, action.vk, action.modifiers, 0, {}}); break;
        case OutputAction::Kind::Delay: pauses.back() += action.delayMs; break;
        }
    }
    beginTyping(std::move(strokes), std::move(pauses), how.keyDelayMs);
    return stage_ == Stage::Ready;
}

// The strokes go as soon as they may: the first at once, unless the
// template pauses first.  A paste of the code placed already is the first
// of them; Enter or Tab follow it at the pace.
void ScanDelivery::beginTyping(std::vector<KeyStroke> strokes, std::vector<uint32_t> pauses, uint32_t keyDelayMs) {
    const uint64_t now = desktop_.nowMs();
    const bool offered = !strokes.empty() && strokes.front().kind == KeyStroke::Kind::Paste &&
                         strokes.front().units.empty();
    stage_ = Stage::Typing;
    slot_ = front();
    pace_ = {};
    pace_.strokes = std::move(strokes);
    pace_.pauses = std::move(pauses);
    pace_.delayMs = keyDelayMs;
    pace_.began = now;
    pace_.frozen = true;
    pace_.nextAt = now + (pace_.pauses.empty() ? 0 : pace_.pauses.front());
    pace_.offered = offered;
    typeNextStroke();
}

// The strokes from the next one up to the next wait: the pace, a pause of
// the template's, or a paste of its own text, which goes first in its input.
std::size_t ScanDelivery::burstEnd() const {
    std::size_t end = pace_.next + 1;
    if (pace_.delayMs > 0) return end;
    while (end < pace_.strokes.size() && (pace_.pauses.empty() || pace_.pauses[end] == 0) &&
           pace_.strokes[end].kind != KeyStroke::Kind::Paste)
        ++end;
    return end;
}

bool ScanDelivery::pastesToCome() const {
    for (std::size_t i = pace_.next; i < pace_.strokes.size(); ++i)
        if (pace_.strokes[i].kind == KeyStroke::Kind::Paste && !pace_.strokes[i].units.empty()) return true;
    return false;
}

// The time spent typing is no scan's: the waiting ones get it back.
void ScanDelivery::thawWaiting() {
    if (!pace_.frozen) return;
    const uint64_t now = desktop_.nowMs();
    for (ScanJob& job : waiting_) job.arrivedAt += now - std::max(job.arrivedAt, pace_.began);
    pace_.frozen = false;
}

bool ScanDelivery::pasteAwaitsRead() const {
    if (!pace_.unread || pace_.next >= pace_.strokes.size()) return false;
    const KeyStroke& stroke = pace_.strokes[pace_.next];
    return stroke.kind == KeyStroke::Kind::Paste && !stroke.units.empty();
}

// A paste of the template's text goes on the clipboard at its turn, only
// once the scan's paste before it has been read: a text never pastes
// another's.  False while it waits, or when the scan has ended.
bool ScanDelivery::placeNextPaste() {
    const KeyStroke& stroke = pace_.strokes[pace_.next];
    if (stroke.kind != KeyStroke::Kind::Paste || stroke.units.empty()) return true;
    const uint64_t now = desktop_.nowMs();
    if (pace_.unread) {
        thawWaiting();  // a read is awaited, as for any paste
        return false;
    }
    if (!pace_.frozen) {
        pace_.frozen = true;
        pace_.began = now;
    }
    const bool offerStands = nextOffer_ == NextOffer::Standing;
    nextOffer_ = NextOffer::None;
    switch (desktop_.placeOnClipboard(utf8FromUtf16(stroke.units), Utf8CodePage, offerStands)) {
    case Placement::Busy:
        if (!pace_.openBy) {
            pace_.openBy = now + OpenTimeoutMs;
        } else if (now >= pace_.openBy) {
            endTyping(NotTyped::ClipboardBusy);
            return false;
        }
        // Right after a read, tried again at once a few times.
        pace_.nextAt = now + (quickRetries_ > 0 ? 0 : OpenRetryMs);
        return false;
    case Placement::Failed: endTyping(NotTyped::ClipboardFailed); return false;
    case Placement::Placed: break;
    }
    pace_.openBy = 0;
    pace_.offered = true;
    quickRetries_ = 0;
    return true;
}

// Each input goes only while the scan's window is still in front: the
// user's next window gets nothing of it.  In a template, a paste not read in
// its time stops the rest, pause or not, and so does one that got no data:
// the rest would go into a field that lacks its text.  (A paste's own Enter
// or Tab at a pace is pressed whole, its paste's time counted from the
// last.)  What cannot be held fails this scan alone, as at its start.
void ScanDelivery::typeNextStroke() {
    if (shaped_ && pace_.unread && desktop_.nowMs() >= pace_.pastedAt + ReadTimeoutMs)
        return endTyping(NotTyped::NeverRead);
    while (stage_ == Stage::Typing && desktop_.nowMs() >= pace_.nextAt) {
        if (slotLeft()) return endTyping(NotTyped::WindowChanged);
        if (pace_.renderFailed && shaped_) return endTyping(NotTyped::ClipboardFailed);
        if (pace_.next >= pace_.strokes.size()) return endTyping(std::nullopt);  // its last pause is over
        const std::size_t end = burstEnd();
        try {
            if (!placeNextPaste()) return;
            if (!sendAll(eventsOf(std::span(pace_.strokes).subspan(pace_.next, end - pace_.next))))
                return endTyping(NotTyped::InputRefused);
        } catch (const std::exception&) {
            if (!current_) throw;  // the outcome's own report failed: it is told already
            return endTyping(NotTyped::NoMemory);
        }
        if (pace_.strokes[pace_.next].kind == KeyStroke::Kind::Paste) {
            pace_.pasted = pace_.unread = true;
            pace_.offered = false;
            pace_.pastedAt = desktop_.nowMs();
        }
        pace_.next = end;
        const uint32_t pause = pace_.pauses.empty() ? 0 : pace_.pauses[end];
        if (end == pace_.strokes.size() && pause == 0) return endTyping(std::nullopt);
        pace_.nextAt = desktop_.nowMs() + pause + (end < pace_.strokes.size() ? pace_.delayMs : 0);
    }
}

// A paste not read yet has its whole time from now; a template's, from
// when it went.
void ScanDelivery::endTyping(std::optional<NotTyped> failure) {
    const uint64_t now = desktop_.nowMs();
    thawWaiting();
    // A paste whose keys never went takes its text off the clipboard again.
    if (failure && pace_.offered) desktop_.takeOffClipboard();
    if (pace_.unread && failure) {
        giveUp(*failure);
    } else if (pace_.unread) {
        stage_ = Stage::AwaitingRead;
        deadline_ = (shaped_ ? pace_.pastedAt : now) + ReadTimeoutMs;
    } else {
        const bool rendered = !pace_.renderFailed;
        if (pace_.pasted && rendered && waiting_.empty()) {
            nextOffer_ = NextOffer::Due;
            renewBy_ = now + OpenRetryMs + OpenTimeoutMs;
        }
        if (!failure && !rendered) failure = NotTyped::ClipboardFailed;  // its read got no data
        finish(failure);
    }
    pace_ = {};
}
