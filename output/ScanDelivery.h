#pragma once
// Scans on their way into the window in front, one at a time.  A scan goes
// on the clipboard by delayed rendering, so the program learns when the
// target has read its paste; only then does the next scan replace the
// clipboard.  A target that reads late therefore pastes each code once and
// in order, and a scan that cannot land is reported instead of lost.
//
// The paste slot: from a scan's keys until its window has read the paste,
// nothing else goes on the clipboard.  A paste given up unread leaves a
// placeholder that renders nothing, since its Ctrl+V still waits in the
// window's input and would paste whatever the clipboard then holds; the slot
// stays taken until that placeholder is read, the window is gone, or another
// window is in front.  That the window answers messages again is no sign:
// a thread waiting inside SendMessage or a COM call answers, and reads no
// keys.  Each scan belongs to the window in front when it came and waits at
// most ReadTimeoutMs from then; a scan of a run (a kept connection's batch)
// belongs to its run's window instead, and waits, its time not running,
// while that window is not in front.
//
// A scan typed at a pace (KeyDelay, or a remote window's own) goes a stroke
// at a time, on the timer; another window in front stops it at once.  Its
// time, and that of the scans behind it, runs from when its typing ends.
// So does a scan sent in the shape of an "Output" template: its pauses are
// the timer's, and each of its pastes goes on the clipboard only once the
// one before has been read.  While it waits for that read, time runs for
// every scan, as for any paste.
//
// Once a paste has been read, the offer is made again for the next scan,
// still holding the last code: a scan that finds it standing only puts its
// own code behind it, and spends no time on the clipboard's contents.
// Free of the platform: nothing here waits, every wait is a timer.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KeySequence.h"
#include "OutputTemplate.h"
#include "ScanOutput.h"
#include "TargetCheck.h"
#include "TypingRules.h"

enum class Placement { Placed, Busy, Failed };

class DeliveryDesktop {
public:
    virtual uint64_t nowMs() = 0;
    virtual Foreground foreground() = 0;
    // The window exists and is shown: a window hidden away takes no scan.
    virtual bool windowExists(uintptr_t window) = 0;
    virtual TargetVerdict checkTarget(const Foreground& front) = 0;
    // The desktop, the taskbar, the task switcher: in front on the way to a
    // window, never one that a batch waits for.
    virtual bool partOfShell(uintptr_t window) = 0;
    // Offers the code by delayed rendering; Busy while another program holds
    // the clipboard open.  offerStands: the offer made by renewOffer has not
    // been read since, so if nothing else has touched the clipboard either,
    // only the data behind it need change.
    virtual Placement placeOnClipboard(const Text& code, uint32_t codePage, bool offerStands) = 0;
    // Offers the last code again, if the clipboard is still the program's.
    virtual Placement renewOffer() = 0;
    // Takes an offer that was never read off the clipboard again.
    virtual void takeOffClipboard() = 0;
    // The offer stays, but renders an empty text from now on.  False when
    // the offer is no longer on the clipboard.
    virtual bool leavePlaceholder() = 0;
    // The process of the window that has the clipboard open to read it;
    // none when it was opened without a window.
    virtual std::optional<uint32_t> clipboardReader() = 0;
    // The process of the window that has the keyboard focus in the thread of
    // `front`: a frame may host a window of another process.  0 if none.
    virtual uint32_t focusProcessOf(const Foreground& front) = 0;
    virtual HeldModifiers heldModifiers() = 0;
    virtual uint16_t scanCodeOf(uint8_t vk) = 0;
    // The file name of the window's program ("mstsc.exe"); empty if unknown.
    virtual Text programNameOf(const Foreground& window) = 0;
    // The key that makes the character in the keyboard layout of the
    // window's thread, with its scan code there; none if it has none.
    virtual std::optional<KeyStroke> layoutKey(const Foreground& window, char16_t unit) = 0;
    // The code in UTF-16, converted from its code page.
    virtual std::u16string utf16Of(const Text& code, uint32_t codePage) = 0;
    // The local date or time in a picture of GetDateFormatEx or
    // GetTimeFormatEx; empty if the system cannot make it.
    virtual std::u16string clockText(TemplateStep::Kind kind, std::string_view picture) = 0;
    // In one SendInput call; the number of events inserted.
    virtual std::size_t sendInput(const std::vector<KeyEvent>& events) = 0;
    // onTimer after ms (replacing an earlier request); 0 cancels it.
    virtual void wakeAfter(uint32_t ms) = 0;
    // onResume once the message being handled is done.
    virtual void wakeSoon() = 0;

protected:
    ~DeliveryDesktop() = default;
};

class DeliveryOutcomes {
public:
    virtual void typed(const ScanJob& job) = 0;
    virtual void notTyped(const ScanJob& job, NotTyped why) = 0;
    // Some run's scans wait for their window to come to the front, or no
    // longer do.
    virtual void waitingForWindow(bool waiting) = 0;

protected:
    ~DeliveryOutcomes() = default;
};

class ScanDelivery final : public ScanOutput {
public:
    static constexpr std::size_t MaxWaiting = 100;
    static constexpr uint32_t ReadTimeoutMs = 10000;
    static constexpr uint32_t OpenTimeoutMs = 250;
    static constexpr uint32_t OpenRetryMs = 10;
    // Right after a read the reader still holds the clipboard open for a
    // moment: the next scan tries again this many times at once, each after
    // the messages already queued, before it waits for the timer.
    static constexpr int QuickRetries = 64;
    // While the slot is taken: how often the window is looked for.
    static constexpr uint32_t SlotCheckMs = 100;
    // A scan with less of its time left is not sent: its paste would be
    // given up before a slow window could read it.
    static constexpr uint32_t MinReadMs = 1000;
    // A run that began with no window to type into takes the first that
    // stays in front this long: a task switcher or a taskbar passed on the
    // way to the form is not it.
    static constexpr uint32_t AdoptAfterMs = 500;

    ScanDelivery(DeliveryDesktop& desktop, DeliveryOutcomes& outcomes) : desktop_(desktop), outcomes_(outcomes) {}
    ScanDelivery(const ScanDelivery&) = delete;
    ScanDelivery& operator=(const ScanDelivery&) = delete;

    void setTyping(TypingSettings settings);
    void deliver(ScanJob job) override;
    void refuse(ScanJob job, NotTyped why) override;
    // Whether the program that asks for the offered text is the one whose
    // paste it is: a clipboard manager's read is not answered.
    bool readerCounts();
    // The target asked for the offered text: the paste has been read, or,
    // when the data could not be given, it pasted nothing.
    void onPasteRead(bool rendered = true);
    // The clipboard was emptied by anyone but the scan path itself.
    void onClipboardTaken();
    void onTimer();
    void onResume();

    std::size_t waiting() const { return waiting_.size(); }
    // A scan's keys went out and its paste has not been read.
    bool pasteUnread() const {
        return stage_ == Stage::AwaitingRead || (stage_ == Stage::Typing && pace_.unread);
    }

private:
    // Typing: the current scan's strokes go one by one.  Held: the slot's
    // scan is settled, but its keys may still be waiting in its window's input.
    enum class Stage { Ready, Opening, Typing, AwaitingRead, Held };
    // The offer the next scan finds: none of its own, one to be made once
    // the reader has closed the clipboard, or one made and not read since.
    enum class NextOffer { None, Due, Standing };
    class Event;  // one entry from the desktop: the window in front, asked once

    Foreground front();
    void pump();
    bool attempt();  // true when the current scan is settled, one way or the other
    bool heldForRun(ScanJob& job);  // and if so, its time starts again
    bool runWaits(ScanJob& job);
    bool runMayTake(const Foreground& window);
    bool takeNext();
    void report(const ScanJob& job, std::optional<NotTyped> failure);
    bool retryOpening();
    bool deliverAs(const HowTyped& how);
    bool deliverShaped(const HowTyped& how, const std::vector<TemplateStep>& steps);
    bool sendAll(const std::vector<KeyEvent>& events);
    std::vector<KeyEvent> eventsOf(std::span<const KeyStroke> strokes);
    bool placeAndPress(uint32_t keyDelayMs);
    void beginTyping(std::vector<KeyStroke> strokes, std::vector<uint32_t> pauses, uint32_t keyDelayMs);
    void typeNextStroke();
    std::size_t burstEnd() const;
    bool placeNextPaste();
    bool pasteAwaitsRead() const;
    bool pastesToCome() const;
    bool waitingFrozen() const { return stage_ == Stage::Typing && pace_.frozen; }
    void thawWaiting();
    void endTyping(std::optional<NotTyped> failure);
    void settle(std::optional<NotTyped> failure);
    void finish(std::optional<NotTyped> failure);
    void giveUp(NotTyped why);
    void release();
    bool slotLeft();
    void expireWaiting();
    void arm();
    void renewOffer();

    DeliveryDesktop& desktop_;
    DeliveryOutcomes& outcomes_;
    TypingSettings typing_;
    bool shaped_ = false;  // the "Output" template is not the default's
    std::optional<ScanJob> current_;
    std::deque<ScanJob> waiting_;
    Stage stage_ = Stage::Ready;
    uint64_t deadline_ = 0;  // Opening: of the retries; AwaitingRead: of the read
    Foreground slot_;        // AwaitingRead and Held: where the keys went
    bool placeholderStands_ = false;          // Held: a late read still tells
    bool holding_ = false;                    // some run's scans wait for their window
    std::optional<Foreground> front_;         // during one Event
    NextOffer nextOffer_ = NextOffer::None;
    uint64_t renewBy_ = 0;
    int quickRetries_ = 0;  // Opening, right after a read
    // Typing: the strokes, the next one and when it is due.  A paste whose
    // stroke carries its text is put on the clipboard at its turn; one
    // without was put there before the typing began.  Strokes between two
    // waits go in one input.
    struct Pace {
        std::vector<KeyStroke> strokes;
        std::vector<uint32_t> pauses;  // before each stroke, and after the last; empty: none
        std::size_t next = 0;
        uint32_t delayMs = 0;  // between strokes: each goes on its own
        uint64_t began = 0, nextAt = 0;  // began: of the time the waiting scans get back
        bool frozen = false;  // their time stands still: it is typing, not waiting for a read
        uint64_t pastedAt = 0;  // of the last paste sent
        uint64_t openBy = 0;    // a paste's text waits for the clipboard until then; 0: it does not
        bool offered = false;   // a paste's text is on the clipboard, its keys not sent
        bool pasted = false;    // some paste's keys went
        bool unread = false;    // ... and the last one has not been read
        bool renderFailed = false;  // a read of one got no data
    } pace_;
};
