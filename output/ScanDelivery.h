#pragma once
// Scans on their way into the window in front, one at a time.  A scan goes
// on the clipboard by delayed rendering, so the program learns when the
// target has read its paste; only then does the next scan replace the
// clipboard.  A target that reads late therefore pastes each code once and
// in order, and a scan that cannot land is reported instead of lost.
// Once a paste has been read, the offer is made again for the next scan,
// still holding the last code: a scan that finds it standing only puts its
// own code behind it, and spends no time on the clipboard's contents.
// Free of the platform: nothing here waits, every wait is a timer.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "KeySequence.h"
#include "ScanOutput.h"
#include "TargetCheck.h"

enum class Placement { Placed, Busy, Failed };

class DeliveryDesktop {
public:
    virtual uint64_t nowMs() = 0;
    virtual TargetVerdict checkTarget() = 0;
    // Offers the code by delayed rendering; Busy while another program holds
    // the clipboard open.  offerStands: the offer made by renewOffer has not
    // been read since, so if nothing else has touched the clipboard either,
    // only the data behind it need change.
    virtual Placement placeOnClipboard(const Text& code, bool offerStands) = 0;
    // Offers the last code again, if the clipboard is still the program's.
    virtual Placement renewOffer() = 0;
    // Takes an offer that was never read off the clipboard again.
    virtual void takeOffClipboard() = 0;
    virtual HeldModifiers heldModifiers() = 0;
    virtual uint16_t scanCodeOf(uint8_t vk) = 0;
    // The code in UTF-16, converted with the ANSI code page.
    virtual std::u16string utf16Of(const Text& code) = 0;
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

protected:
    ~DeliveryOutcomes() = default;
};

class ScanDelivery final : public ScanOutput {
public:
    static constexpr std::size_t MaxWaiting = 100;
    static constexpr uint32_t ReadTimeoutMs = 10000;
    static constexpr uint32_t OpenTimeoutMs = 250;
    static constexpr uint32_t OpenRetryMs = 10;

    ScanDelivery(DeliveryDesktop& desktop, DeliveryOutcomes& outcomes) : desktop_(desktop), outcomes_(outcomes) {}
    ScanDelivery(const ScanDelivery&) = delete;
    ScanDelivery& operator=(const ScanDelivery&) = delete;

    void deliver(ScanJob job) override;
    void refuse(ScanJob job, NotTyped why) override { outcomes_.notTyped(job, why); }
    // The target asked for the offered text: the paste has been read.
    void onPasteRead();
    // Another program emptied the clipboard.
    void onClipboardTaken();
    void onTimer();
    void onResume() { pump(); }

    bool idle() const { return !current_ && waiting_.empty(); }
    std::size_t waiting() const { return waiting_.size(); }

private:
    enum class Stage { Ready, Opening, AwaitingRead };
    // The offer the next scan finds: none of its own, one to be made once
    // the reader has closed the clipboard, or one made and not read since.
    enum class NextOffer { None, Due, Standing };
    void pump();
    bool attempt();  // true when the current scan is settled, one way or the other
    void typeCurrent();
    void finish(std::optional<NotTyped> failure);
    void settleAwaited(std::optional<NotTyped> failure);  // the scan whose read was awaited
    void renewOffer();

    DeliveryDesktop& desktop_;
    DeliveryOutcomes& outcomes_;
    std::optional<ScanJob> current_;
    std::deque<ScanJob> waiting_;
    Stage stage_ = Stage::Ready;
    uint64_t deadline_ = 0;
    NextOffer nextOffer_ = NextOffer::None;
    uint64_t renewBy_ = 0;
};
