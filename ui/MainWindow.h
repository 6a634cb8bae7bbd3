#pragma once
// The program's one permanent window: the address to point the phone at, the
// last client, the keys pressed after each scan, and the history of codes.
// It owns its controls, the two listeners and the tray entry; all of them
// end with it.
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

#include "../app/AppState.h"
#include "../app/ArrivalGathering.h"
#include "../app/LineStreams.h"
#include "../base/ArrivalOrder.h"
#include "../app/ScanPorts.h"
#include "../app/StartupInit.h"
#include "../base/WinHandles.h"
#include "../config/ConfigFile.h"
#include "../net/AddressWatch.h"
#include "../net/TcpListener.h"
#include "../http/HttpListener.h"
#include "../readers/ReaderLinks.h"
#include "../log/DiskLog.h"
#include "../output/DesktopTyping.h"
#include "Dpi.h"
#include "Label.h"
#include "Tooltip.h"
#include "TrayIcon.h"
#include "UiRules.h"

class MainWindow final : private ScanControls,
                         private ScanRecord,
                         private StartupControls,
                         private DeliveryOutcomes,
                         private LineFlow {
public:
    // Builds the window with event delivery suspended, runs the start-up
    // initialisation, then shows it.  Null when the window cannot be created.
    // inTray: the window starts hidden, with its notification-area entry.
    static std::unique_ptr<MainWindow> create(AppState& state, ConfigFile& config, HWND helpOwner, Language language,
                                              bool inTray);
    static constexpr wchar_t ClassName[] = L"WenloMainWindow";
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND window() const { return window_; }
    // Keyboard handling of the message loop: Esc asks to close, Tab moves the
    // focus.  True when the message was consumed.
    bool preTranslate(MSG& msg);

private:
    static constexpr int WindowWidth = 399;  // at 96 DPI, the frame included
    static constexpr int WindowHeight = 332;
    static constexpr int HistoryListId = 1001;  // clear of IDOK and IDCANCEL
    static constexpr COLORREF Blue = RGB(0, 0, 255);
    static constexpr int32_t ScanPort = 1223;
    static constexpr int32_t DrainPort = 1224;
    // The window's own timers; every id is in MainWindowIds.
    static constexpr UINT_PTR GatheringTimerId = MainWindowIds::GatheringTimer;
    static constexpr UINT_PTR ListenRetryTimerId = MainWindowIds::ListenRetryTimer;
    static constexpr UINT_PTR ListTimerId = MainWindowIds::ListTimer;
    static constexpr UINT LineRoomMessage = MainWindowIds::LineRoom;

    MainWindow(AppState& state, HWND helpOwner, Language language);
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT, WPARAM, LPARAM);
    void createControls();
    void applyDpi(int dpi, const RECT* suggested);
    void spaceHistoryRows();
    void openLog(const Text& runDirectory);
    // The settings read: what they switch on.
    void applyOptions();
    void startHttp();
    void startReaders();
    void onHttpCode(uint64_t request, const Peer& client, const std::string& code);
    void heardHttp(uint64_t ticket, std::string_view code, bool dropped);
    void answerHttp(uint64_t ticket, std::optional<NotTyped> failure);
    UiText httpTipLine() const;
    void bindHandlers();
    void onDestroyed();

    // Handlers of the window and its controls.
    bool confirmClose();
    void minimiseToTray();
    bool putTrayEntry();
    void onTrayEvent(LPARAM mouseMessage);
    void bringBack();
    void showTrayMenu();
    void copyHistoryEntry();
    void showHelp();
    void showAddressTip();
    void showNextAddress();
    void showClientText(UiTextView text);
    void showClientLabel();
    void showAllowTip();
    void tipOnFirstMove(std::unique_ptr<Tooltip>& tip, Label& label, UiTextView text);
    UiTextView said(UiString id) const { return uiText(id, language_); }
    // The font of the window and every control without a font of its own.
    HFONT font() const;
    void refreshAddresses(TextArray addresses);
    void listSettledScans();
    void settled(uint64_t ticket);
    void tellPasteFailed(NotTyped why, bool sound = true);
    void showStatus();
    void fitStatusLabel();
    void onLogState(LogState state);
    void tellLinesNotKept();
    void tellLogLinesLost();
    void closeLog(bool sessionEnds);
    void onScanData(std::string_view bytes, const Peer& client);
    void onScanClientLeft(const Peer& client, bool broken);
    void onGatheringDue();
    void armGatheringTimer();
    void handleScan(std::string_view bytes, const Peer& client, bool broken = false);
    void onLineRoom();
    void retryListening();
    void showPortStatus();
    void onTaskbarCreated();
    LRESULT colourEdit(HDC dc, HWND edit);

    // ScanControls
    Text repeatCountText() override;
    bool enterChecked() override;
    bool tabChecked() override;
    void addHistory(const Text& code, uint32_t codePage, uint64_t ticket) override;
    int64_t nowMs() override { return static_cast<int64_t>(GetTickCount64()); }
    // ScanRecord
    uint64_t recordArrival(const Peer& client, std::string_view code, uint32_t codePage, bool dropped) override;
    // StartupControls
    void setPortAText(const Text& text) override;
    void setPortBText(const Text& text) override;
    void setRepeatCountText(const Text& text) override;
    void checkEnter() override;
    void checkTab() override;
    void setAddressCaption(const Text& text) override;
    // DeliveryOutcomes
    void typed(const ScanJob& job) override;
    void notTyped(const ScanJob& job, NotTyped why) override;
    void waitingForWindow(bool waiting) override;
    // LineFlow
    std::size_t scansWaiting() override { return typing_->scansWaiting(); }
    void handleLine(const LineFramer::Line& line, const Peer& client, const std::shared_ptr<ScanRun>& run) override;
    // The listener is gone once the window is being destroyed.
    void pauseReading(const Peer& client) override {
        if (readers_ && readers_->owns(client)) return readers_->pauseReading(client);
        if (服务器1) 服务器1->pauseReading(client);
    }
    void resumeReading(const Peer& client) override {
        if (readers_ && readers_->owns(client)) return readers_->resumeReading(client);
        if (服务器1) 服务器1->resumeReading(client);
    }

    AppState& state_;
    HWND helpOwner_;
    Language language_;
    UiText songTi_;  // the face of the labels drawn in 宋体, or one that draws their texts
    HWND window_ = nullptr;
    bool delivering_ = false;  // events are dropped while the window is being built
    HWND lastFocus_ = nullptr;

    int dpi_ = BaseDpi;
    FontHandle uiFont_;  // the interface's font for dpi_, when the stock one is not
    IconHandle bigIcon_, smallIcon_;  // for dpi_, once it differs from 96
    std::vector<std::pair<HWND, LayoutRect>> layout_;  // every control, at 96 DPI
    std::vector<Label*> labels_;
    std::unique_ptr<Label> 标签IP, 标签客户端, 标签6, 标签9;
    std::vector<std::unique_ptr<Label>> captions_;
    HWND 单选框E = nullptr, 单选框T = nullptr;
    HWND 编辑框端口A = nullptr, 编辑框端口B = nullptr, 编辑框按键次数 = nullptr;
    HWND 列表框1 = nullptr;
    std::unique_ptr<TcpListener> 服务器1, 服务器2;
    // "HttpPort": scans forwarded as requests, each answered with its outcome.
    std::unique_ptr<HttpListener> http_;
    // "Connect": readers that wait for the program, read as 服务器1's senders.
    std::unique_ptr<ReaderLinks> readers_;
    std::optional<uint64_t> httpRequest_;               // the request whose code is being handled
    struct HttpScan {
        uint64_t request;
        Text code;  // UTF-8
    };
    std::unordered_map<uint64_t, HttpScan> httpTickets_;  // by the ticket of each such arrival
    ArrivalGathering gathering_;  // long codes of 服务器1 that may come in pieces
    LineStreams lines_{*this};    // "Frame=line": 服务器1's connections, cut into codes
    bool lineRoomPosted_ = false;
    std::unique_ptr<TrayIcon> trayIcon_;
    std::unique_ptr<DesktopTyping> typing_;
    std::unique_ptr<DiskLog> log_;  // only when the settings ask for one
    uint64_t lastTicket_ = 0;       // handed out to the last arrival of 服务器1
    // Codes of handled scans, listed in the order of their arrivals a moment
    // after each outcome is known: adding to a list that scrolls takes the
    // window thread, and the machine, for milliseconds under some systems,
    // which the target needs right then for the paste and the keys after it.
    struct HistoryEntry {
        Text code;
        uint32_t codePage;
    };
    ArrivalOrder<HistoryEntry> unlisted_;
    // The code of each entry of 列表框1, in its order: a copy gives the
    // code's own bytes back, not those of the text the list shows.
    std::deque<HistoryEntry> listed_;
    bool listTimerRunning_ = false;
    ULONGLONG lastListedAt_ = 0;
    StatusFacts status_;                   // what 标签6 tells
    std::unique_ptr<Tooltip> failureTip_;  // why the last scans were not typed, once told
    std::unique_ptr<Tooltip> logLostTip_;  // how many lines of the log were dropped
    uint64_t logLinesDropped_ = 0;         // by the files, as the writer last told
    std::unique_ptr<Tooltip> addressTip_;  // every address of the host, over 标签IP
    std::unique_ptr<Tooltip> allowTip_;    // the Allow list's entries, over 标签客户端
    std::unique_ptr<AddressWatch> addressWatch_;  // tells the host's addresses whenever they may have changed
    bool addressesKnown_ = false;                 // the first walk is done
    UiText lastClient_;                    // the last client shown, or one turned away
    std::size_t shownAddress_ = 0;         // the one 标签IP shows, of state_.localAddresses
};
