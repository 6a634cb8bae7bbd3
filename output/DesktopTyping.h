#pragma once
// The Win32 side of the scan path: delayed rendering on the clipboard, one
// SendInput per scan, the held modifiers, and the checks of the window in
// front.  The owner window is the clipboard's owner; it passes on the
// clipboard messages, the timer and the message below.
#include <array>

#include "../base/MainWindowIds.h"
#include "../base/WinHandles.h"
#include "DesktopOutput.h"
#include "ScanDelivery.h"
#include "TargetCheck.h"
#include "TargetKeyboard.h"

class DesktopTyping final : private DeliveryDesktop, private ProcessQueries {
public:
    static constexpr UINT_PTR TimerId = MainWindowIds::DeliveryTimer;
    static constexpr UINT ResumeMessage = MainWindowIds::ResumeDelivery;

    DesktopTyping(HWND owner, DeliveryOutcomes& outcomes);
    ~DesktopTyping();
    DesktopTyping(const DesktopTyping&) = delete;
    DesktopTyping& operator=(const DesktopTyping&) = delete;

    ScanOutput& output() { return delivery_; }
    void setTyping(TypingSettings settings) { delivery_.setTyping(std::move(settings)); }
    std::size_t scansWaiting() const { return delivery_.waiting(); }

    void onRenderFormat(UINT format);  // WM_RENDERFORMAT
    void onRenderAllFormats();         // WM_RENDERALLFORMATS, at exit
    void onDestroyClipboard();         // WM_DESTROYCLIPBOARD
    void onTimer() { delivery_.onTimer(); }
    void onResume() { delivery_.onResume(); }

private:
    // The data of the scan on offer, prepared before the offer is made so
    // that a render request is answered without delay.
    struct Offer {
        Text code;
        uint32_t codePage = 0;
        GlobalMemory ansi, unicode;
        static Offer of(const Text& code, uint32_t codePage) {
            TextBlocks blocks = textBlocks(code, codePage);
            return {code, codePage, std::move(blocks.ansi), std::move(blocks.unicode)};
        }
        explicit operator bool() const { return ansi && unicode; }
        void clear() { *this = {}; }
    };

    // DeliveryDesktop
    uint64_t nowMs() override { return GetTickCount64(); }
    Foreground foreground() override;
    bool windowExists(uintptr_t window) override {
        const auto hwnd = reinterpret_cast<HWND>(window);
        return IsWindow(hwnd) && IsWindowVisible(hwnd);
    }
    TargetVerdict checkTarget(const Foreground& front) override { return target_.check(front); }
    bool partOfShell(uintptr_t window) override;
    Placement placeOnClipboard(const Text& code, uint32_t codePage, bool offerStands) override;
    Placement renewOffer() override;
    void takeOffClipboard() override;
    bool leavePlaceholder() override;
    std::optional<uint32_t> clipboardReader() override;
    uint32_t focusProcessOf(const Foreground& front) override;
    HeldModifiers heldModifiers() override;
    uint16_t scanCodeOf(uint8_t vk) override;
    Text programNameOf(const Foreground& window) override;
    std::optional<KeyStroke> layoutKey(const Foreground& window, char16_t unit) override;
    std::u16string utf16Of(const Text& code, uint32_t codePage) override;
    std::u16string clockText(TemplateStep::Kind kind, std::string_view picture) override;
    std::size_t sendInput(const std::vector<KeyEvent>& events) override;
    void wakeAfter(uint32_t ms) override;
    void wakeSoon() override { PostMessageA(owner_, ResumeMessage, 0, 0); }
    // ProcessQueries
    uint32_t ownProcessId() override { return GetCurrentProcessId(); }
    std::optional<uint32_t> integrityLevel(uint32_t processId) override;

    Placement offer(Offer next);
    // Whether the format is the offer's; rendered: whether its data went.
    bool render(UINT format, bool& rendered);
    bool offerDelayed(UINT format);
    bool setMarkers();
    bool emptyOwnClipboard();

    uint32_t processOf(HWND window);

    HWND owner_;
    ScanDelivery delivery_;
    TargetCheck target_;
    Offer offer_;
    bool emptying_ = false;  // inside the scan path's own EmptyClipboard
    DWORD renewedAt_ = 0;    // the clipboard's sequence number once the offer was made again
    UINT markerFormats_[3] = {};
    bool timerSet_ = false;
    HWND lastReader_ = nullptr;  // the window that read the last paste, and its process
    uint32_t lastReaderProcess_ = 0;
    ProgramNames programNames_;
    HKL scanCodeLayout_ = nullptr;
    std::array<uint16_t, 256> scanCodes_ = {};  // high bit: mapped
};
