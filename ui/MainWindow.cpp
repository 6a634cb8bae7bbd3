#include "MainWindow.h"

#include <algorithm>

#include "../app/ScanHandler.h"
#include "../app/ScanLimits.h"
#include "../app/SingleInstance.h"
#include "../base/WindowClass.h"
#include "../encoding/CodePages.h"
#include "../net/LocalAddressList.h"
#include "../output/DesktopOutput.h"
#include "DpiScaling.h"
#include "HelpWindow.h"
#include "UiRules.h"
#include "resource.h"

namespace {

constexpr DWORD WindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// How long the history waits after an outcome: too short to see, long
// enough for a target to take the keys that follow a paste.  Also the
// shortest period a Windows timer has.
constexpr UINT ListDelayMs = USER_TIMER_MINIMUM;
// While scans come one after another (a batch), the history catches up at
// most this often: each listing redraws the list, which under some systems
// takes longer than a whole scan.
constexpr ULONGLONG ListSpacingMs = 100;
// What one listing adds at most: the rest waits for the next, so that a
// flood of refused lines never holds the window for long.
constexpr std::size_t ListBatch = 200;

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// Sent to every top-level window when Explorer starts again: the entries of
// the notification area are gone.
UINT taskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}
ATOM registerMainClass() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = static_cast<HICON>(LoadImageA(instance(), DEFAULT_ICON_NAME, IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    wc.hIconSm = static_cast<HICON>(LoadImageA(instance(), DEFAULT_ICON_NAME, IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.lpszClassName = MainWindow::ClassName;
    return RegisterClassExW(&wc);
}

// Runs what is queued on the thread, without waiting for more.
void processPendingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A control that draws nothing while several changes are made, and all of
// them at once after, whatever happens in between.
class RedrawPaused {
public:
    RedrawPaused(HWND control, bool pause) : control_(pause ? control : nullptr) {
        if (control_) SendMessageW(control_, WM_SETREDRAW, FALSE, 0);
    }
    ~RedrawPaused() {
        if (!control_) return;
        SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(control_, nullptr, TRUE);
    }
    RedrawPaused(const RedrawPaused&) = delete;
    RedrawPaused& operator=(const RedrawPaused&) = delete;

private:
    HWND control_;
};

bool isChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// An edit box lays its text out again at every WM_SETTEXT (about 0.3 ms under
// Wine); at the start the settings mostly say what the box holds already.
void setEditText(HWND edit, const Text& text) {
    if (windowText(edit) != text) SetWindowTextA(edit, text.c_str());
}

}  // namespace

MainWindow::MainWindow(AppState& state, HWND helpOwner, Language language)
    : state_(state), helpOwner_(helpOwner), language_(language), songTi_(ownFontFace(L"宋体", language)) {}

MainWindow::~MainWindow() {
    if (window_) DestroyWindow(window_);
}

std::unique_ptr<MainWindow> MainWindow::create(AppState& state, ConfigFile& config, HWND helpOwner,
                                               Language language, bool inTray) {
    static const ATOM registered = registerMainClass();
    (void)registered;
    std::unique_ptr<MainWindow> self(new MainWindow(state, helpOwner, language));

    processPendingMessages();  // delivery is suspended until the window is built
    const int left = (GetSystemMetrics(SM_CXSCREEN) - WindowWidth) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - WindowHeight) / 2;
    self->window_ = CreateWindowExW(0, ClassName, UiText(self->said(UiString::MainWindowTitle)).c_str(), WindowStyle,
                                    left, top, WindowWidth, WindowHeight, nullptr, nullptr, instance(), nullptr);
    if (!self->window_) return nullptr;
    attachWindow(self->window_, self.get(), &MainWindow::windowProc);
    RECT outer;
    GetWindowRect(self->window_, &outer);
    if (outer.right - outer.left != WindowWidth || outer.bottom - outer.top != WindowHeight)
        MoveWindow(self->window_, left, top, WindowWidth, WindowHeight, FALSE);
    self->uiFont_ = interfaceFontFor(systemDpi(), language);
    SendMessageW(self->window_, WM_SETFONT, reinterpret_cast<WPARAM>(self->font()), FALSE);
    self->createControls();
    processPendingMessages();
    self->delivering_ = true;
    self->bindHandlers();

    // onCreated: the start-up initialisation, before the window is first shown.
    // The addresses are walked on the watch's thread, the window shown
    // meanwhile: 标签IP fills in a moment later.
    initialiseOnStart(state, *self, config, nullptr);
    if (!IsWindow(self->window_)) return self;
    self->applyOptions();
    self->showPortStatus();
    self->minimiseToTray();  // onPositionChanged: not minimised, so nothing happens
    if (inTray) {
        SetFocus(self->列表框1);
        // Without an entry a hidden window could never be brought back.
        if (!self->putTrayEntry()) ShowWindow(self->window_, SW_SHOWMINNOACTIVE);
    } else {
        // The history takes the focus once the window is shown: given to a
        // hidden window, the focus activates it first, and the show does so
        // again (about 12 ms more before the window appears, under Wine).
        ShowWindow(self->window_, SW_SHOW);
        SetFocus(self->列表框1);
    }
    // What no scan needs before the first message is taken follows the
    // window: the log, and the watch on the addresses with its thread.
    self->openLog(config.runDirectory());
    self->addressWatch_ = std::make_unique<AddressWatch>(self->window_, LocalAddressList);
    return self;
}


// Every event that has a handler, in one place.  服务器2 only drains: only
// the connections it turns away are shown.
void MainWindow::bindHandlers() {
    const auto refused = [this](const Peer& client) {
        showClientText(uiTextWith(UiString::标签客户端已拒绝, language_, utf16Of(clientAddressText(client), AnsiCodePage)));
    };
    服务器1->bind({
        .onClientEntered = [this](const Peer& client) { showClientText(utf16Of(clientAddressText(client), AnsiCodePage)); },
        .onDataArrived = [this](std::string_view bytes, const Peer& client) { onScanData(bytes, client); },
        .onClientLeft = [this](const Peer& client, bool broken) { onScanClientLeft(client, broken); },
        .onClientRefused = refused,
    });
    服务器2->bind({
        .onClientEntered = nullptr,
        .onDataArrived = nullptr,
        .onClientLeft = nullptr,
        .onClientRefused = refused,
    });
    标签9->onLeftButtonDown([this] { showHelp(); });
    标签IP->onLeftButtonDown([this] { showNextAddress(); });
    标签IP->onMouseMove([this] { showAddressTip(); });
    标签客户端->onMouseMove([this] { showAllowTip(); });
    // In the window procedure:
    // - the ticks of the gathering of long codes (onGatheringDue) and of a
    //   port's retry (retryListening);
    // - the double-click on 列表框1 (copyHistoryEntry);
    // - the close request and shut-down query (confirmClose);
    // - moves (minimiseToTray), the tray entry (onTrayEvent: its double-click
    //   and its menu), a second start (bringBack), Explorer's restart
    //   (onTaskbarCreated);
    // - the clipboard's requests and the delivery's timer (typing_), the
    //   log's flush, the history's listing, the room for the lines of held
    //   senders (onLineRoom);
    // - the destruction (removal of the tray entry, the log's last write).
}

bool MainWindow::preTranslate(MSG& msg) {
    // Only keys concern the window here; socket notifications and the rest
    // go straight on, without the look at the window tree.
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    if (!window_ || (msg.hwnd != window_ && !IsChild(window_, msg.hwnd))) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && noModifierDown()) {
        SendMessageW(window_, WM_CLOSE, 0, 0);  // the key goes no further
        return true;
    }
    return IsDialogMessageW(window_, &msg) != FALSE;  // Tab and Shift+Tab
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = windowOwner<MainWindow>(window);
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return guarded([&] { return self->handle(message, wParam, lParam); });
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND w = window_;
    if (message == WM_NCDESTROY) {
        onDestroyed();
        return 0;
    }
    if (!delivering_) return DefWindowProcW(w, message, wParam, lParam);
    if (message == taskbarCreatedMessage()) {
        onTaskbarCreated();
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        if (confirmClose()) DestroyWindow(w);
        return 0;
    case WM_QUERYENDSESSION: return confirmClose() ? TRUE : FALSE;
    case WM_MOVE:
        DefWindowProcW(w, message, wParam, lParam);
        minimiseToTray();
        return 0;
    case TrayCallbackMessage: onTrayEvent(lParam); return 0;
    case SingleInstance::ShowMessage: bringBack(); return 0;
    case WM_TIMER:
        if (wParam == DesktopTyping::TimerId) typing_->onTimer();
        if (wParam == GatheringTimerId) onGatheringDue();
        if (wParam == ListenRetryTimerId) retryListening();
        if (wParam == AddressWatch::TimerId) addressWatch_->onTimer();
        if (wParam == ListTimerId) listSettledScans();
        return 0;
    case DesktopTyping::ResumeMessage:
        typing_->onResume();
        // The next scan has left the queue only now: a held sender's next
        // line can be ready before this one is read.
        if (lines_.holding()) lines_.roomAgain();
        return 0;
    case LineRoomMessage: onLineRoom(); return 0;
    case DiskLog::FlushMessage:
        if (log_) log_->onFlushMessage();
        return 0;
    case DiskLog::StateMessage: onLogState(DiskLog::stateOf(wParam, lParam)); return 0;
    case AddressWatch::ChangedMessage:
        if (addressWatch_) addressWatch_->onChanged();
        return 0;
    case AddressWatch::ReadMessage:
        if (addressWatch_)
            if (auto addresses = addressWatch_->takeRead()) refreshAddresses(std::move(*addresses));
        return 0;
    case WM_ENDSESSION:
        if (wParam) closeLog(true);  // the process ends without the usual teardown
        return 0;
    case WM_RENDERFORMAT: typing_->onRenderFormat(static_cast<UINT>(wParam)); return 0;
    case WM_RENDERALLFORMATS: typing_->onRenderAllFormats(); return 0;
    case WM_DESTROYCLIPBOARD: typing_->onDestroyClipboard(); return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == HistoryListId && HIWORD(wParam) == LBN_DBLCLK) copyHistoryEntry();
        return 0;
    case WM_DPICHANGED: applyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_CTLCOLOREDIT: return colourEdit(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(w, focus)) lastFocus_ = focus;
        } else if (!IsWindowEnabled(w)) {
            activateOpenHelpWindow();  // the open help stays in front
        } else if (!HIWORD(wParam)) {
            SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : 列表框1);
        }
        return 0;
    case WM_DESTROY:
        trayIcon_->remove();  // before any control goes
        // No scan may come while the log closes (its box runs a message
        // loop): its line would have nowhere to go.
        KillTimer(w, ListenRetryTimerId);
        KillTimer(w, GatheringTimerId);
        服务器1.reset();
        服务器2.reset();
        http_.reset();
        readers_.reset();
        lines_.clear();  // what senders' connections held goes with them
        closeLog(false);
        return 0;
    }
    return DefWindowProcW(w, message, wParam, lParam);
}

// The controls are gone; what the window owned besides them goes now, and
// with no window of the program left the message loop is told to end.
void MainWindow::onDestroyed() {
    KillTimer(window_, GatheringTimerId);
    KillTimer(window_, ListenRetryTimerId);
    KillTimer(window_, ListTimerId);
    服务器1.reset();
    服务器2.reset();
    http_.reset();
    readers_.reset();
    trayIcon_.reset();
    typing_.reset();
    log_.reset();
    failureTip_.reset();
    logLostTip_.reset();
    addressTip_.reset();
    allowTip_.reset();
    addressWatch_.reset();
    captions_.clear();
    标签IP.reset();
    标签客户端.reset();
    标签6.reset();
    标签9.reset();
    detachWindow(window_);
    window_ = nullptr;
    PostQuitMessage(0);
}

LRESULT MainWindow::colourEdit(HDC dc, HWND edit) {
    SetTextColor(dc, edit == 编辑框端口A || edit == 编辑框端口B ? Blue : RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

bool MainWindow::confirmClose() {
    const int answer = MessageBoxW(nullptr, UiText(said(UiString::关闭提问)).c_str(),
                                   UiText(said(UiString::提示标题)).c_str(), MB_OKCANCEL | MB_TASKMODAL);
    return closeAllowed(answer);
}

// The entry's code: CF_TEXT its own bytes when it is in the ANSI code page,
// else as that code page holds it; CF_UNICODETEXT as the list shows it.
void MainWindow::copyHistoryEntry() {
    status_.copied = false;
    showStatus();
    // No selection copies an empty text, as an empty entry would.
    const auto index = static_cast<std::size_t>(SendMessageW(列表框1, LB_GETCURSEL, 0, 0));
    const HistoryEntry none{{}, AnsiCodePage};
    const HistoryEntry& entry = index < listed_.size() ? listed_[index] : none;
    status_.copied = setClipboardCode(window_, entry.code, entry.codePage);
    showStatus();
}

void MainWindow::showHelp() { openHelpWindow(helpOwner_, language_); }

void MainWindow::showStatus() {
    const std::optional<UiString> status = statusText(status_);
    const UiTextView text = status ? said(*status) : UiTextView();
    if (标签6->caption() == text) return;
    标签6->setCaption(text);
    fitStatusLabel();
}

HFONT MainWindow::font() const {
    return uiFont_ ? uiFont_.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

namespace {

// Addresses, Allow entries: ANSI texts of the program's, one a line.
UiText linesOf(const TextArray& items) {
    UiText all;
    for (const Text& item : items) all += (all.empty() ? L"" : L"\r\n") + utf16Of(item, AnsiCodePage);
    return all;
}

}  // namespace

// A tooltip is made when the mouse first comes over its label: most users
// never point at it, and the common controls it needs would otherwise take
// their memory from the start.
void MainWindow::tipOnFirstMove(std::unique_ptr<Tooltip>& tip, Label& label, UiTextView text) {
    if (tip || text.empty()) return;
    tip = std::make_unique<Tooltip>(window_, label.window());
    tip->setText(text);
    tip->relayMouseMove();
}

// A host on two networks: the tooltip lists every address, and a click
// shows the next one, so the user can find the one the phone reaches.
void MainWindow::showAddressTip() { tipOnFirstMove(addressTip_, *标签IP, linesOf(state_.localAddresses) + httpTipLine()); }

// Which phones the Allow list lets in, while it is in force.
void MainWindow::showAllowTip() {
    if (state_.options.allow && !state_.options.allow->everyoneAllowed())
        tipOnFirstMove(allowTip_, *标签客户端, linesOf(state_.options.allow->entries()));
}

// The host's addresses are read again whenever they may have changed: a
// PC that started before its Wi-Fi, a laptop on another network, a new
// lease.  The rules are those of the start: the default route's first.
// An address the user clicked to stays shown while the host still has it.
void MainWindow::refreshAddresses(TextArray addresses) {
    if (addressesKnown_ && addresses == state_.localAddresses) return;
    addressesKnown_ = true;
    shownAddress_ = addressToShow(state_.localAddresses, shownAddress_, addresses);
    state_.localAddresses = std::move(addresses);
    setAddressCaption(state_.localAddresses.empty() ? Text() : state_.localAddresses[shownAddress_]);
    if (addressTip_) addressTip_->setText(linesOf(state_.localAddresses) + httpTipLine());
}

void MainWindow::showNextAddress() {
    const TextArray& addresses = state_.localAddresses;
    if (addresses.empty()) return;
    shownAddress_ = (shownAddress_ + 1) % addresses.size();
    标签IP->setCaption(utf16Of(addresses[shownAddress_], AnsiCodePage));
}

// The outcome often comes while the target waits for the paste's data, and
// the keys after the paste follow at once: the history is listed once they
// have had their moment.
void MainWindow::settled(uint64_t ticket) {
    if (lines_.holding() && !lineRoomPosted_) lineRoomPosted_ = PostMessageW(window_, LineRoomMessage, 0, 0) != FALSE;
    unlisted_.settle(ticket);
    if (listTimerRunning_ || !unlisted_.frontSettled()) return;
    const ULONGLONG now = GetTickCount64(), spaced = lastListedAt_ + ListSpacingMs;
    const UINT delay = std::max<UINT>(ListDelayMs, spaced > now ? static_cast<UINT>(spaced - now) : 0);
    listTimerRunning_ = SetTimer(window_, ListTimerId, delay, nullptr) != 0;
}

Text MainWindow::repeatCountText() { return windowText(编辑框按键次数); }
bool MainWindow::enterChecked() { return isChecked(单选框E); }
bool MainWindow::tabChecked() { return isChecked(单选框T); }
// Entries beyond what the list keeps would only be pushed out of it again.
void MainWindow::addHistory(const Text& code, uint32_t codePage, uint64_t ticket) {
    unlisted_.add(ticket, {code, codePage});
    unlisted_.keepNewest(MaxHistoryEntries);
}

// Entries that come together are drawn once, together.
void MainWindow::listSettledScans() {
    KillTimer(window_, ListTimerId);
    listTimerRunning_ = false;
    lastListedAt_ = GetTickCount64();
    std::vector<HistoryEntry> entries;
    entries.reserve(std::min(unlisted_.size(), ListBatch));  // what fails to allocate fails before anything is taken
    unlisted_.release([&entries](HistoryEntry entry) { entries.push_back(std::move(entry)); }, ListBatch);
    if (unlisted_.frontSettled())
        listTimerRunning_ = SetTimer(window_, ListTimerId, static_cast<UINT>(ListSpacingMs), nullptr) != 0;
    const RedrawPaused paused(列表框1, entries.size() > 1);
    for (HistoryEntry& entry : entries) {
        const std::wstring code = utf16Of(entry.code, entry.codePage);
        listed_.push_back(std::move(entry));  // first: what fails to allocate leaves the list as it was
        const LRESULT count = SendMessageW(列表框1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(code.c_str())) + 1;
        if (count <= 0) {
            listed_.pop_back();  // the list refused it
            continue;
        }
        for (std::size_t excess = historyExcess(static_cast<std::size_t>(count)); excess > 0; --excess) {
            SendMessageW(列表框1, LB_DELETESTRING, 0, 0);
            listed_.pop_front();
        }
    }
}
void MainWindow::setPortAText(const Text& text) { setEditText(编辑框端口A, text); }
void MainWindow::setPortBText(const Text& text) { setEditText(编辑框端口B, text); }
void MainWindow::setRepeatCountText(const Text& text) { setEditText(编辑框按键次数, text); }
void MainWindow::checkEnter() { SendMessageW(单选框E, BM_SETCHECK, BST_CHECKED, 0); }
void MainWindow::checkTab() { SendMessageW(单选框T, BM_SETCHECK, BST_CHECKED, 0); }
void MainWindow::setAddressCaption(const Text& address) {
    标签IP->setCaption(address.empty() ? UiText(said(UiString::标签IP无网络)) : utf16Of(address, AnsiCodePage));
}
