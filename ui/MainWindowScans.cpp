// The main window's side of the scan path: what 服务器1 delivers, long codes
// gathered from their pieces, the scans' outcomes, and the listeners' ports
// as 标签客户端 shows them.
#include "../app/ScanHandler.h"
#include "../encoding/CodePages.h"
#include "../log/LogRules.h"
#include "MainWindow.h"
#include "UiRules.h"

namespace {

constexpr UINT ListenRetryMs = 2000;
// What one read of a "Frame=line" connection takes at most: thousands of
// codes, and no more than that is ever held for a sender.
constexpr std::size_t LineReadBytes = 64 * 1024;

}  // namespace

// What is due is handled at every arrival too, not only at the timer: while
// a peer streams, its notifications keep the queue busy, and a timer message
// is only made when the queue is empty.
void MainWindow::onScanData(std::string_view bytes, const Peer& client) {
    if (state_.options.frameLines) {
        lines_.take(client, bytes);
        return;
    }
    onGatheringDue();
    bool gathered = false;
    try {
        gathered = gathering_.take(client, bytes, nowMs());
    } catch (const std::exception&) {
        // Too little memory to gather: the piece is handled on its own.
    }
    if (gathered)
        armGatheringTimer();
    else
        handleScan(bytes, client);
}

void MainWindow::onScanClientLeft(const Peer& client, bool broken) {
    if (state_.options.frameLines) {
        lines_.closed(client, broken);
        return;
    }
    if (const auto gathered = gathering_.finish(client)) handleScan(gathered->bytes, gathered->client, broken);
}

void MainWindow::onGatheringDue() {
    if (gathering_.idle()) return;
    for (const ArrivalGathering::Arrival& arrival : gathering_.due(nowMs()))
        handleScan(arrival.bytes, arrival.client);
    armGatheringTimer();
}

// The timer runs exactly while something is gathered, due at the next one.
void MainWindow::armGatheringTimer() {
    if (gathering_.idle())
        KillTimer(window_, GatheringTimerId);
    else
        SetTimer(window_, GatheringTimerId, static_cast<UINT>(gathering_.nextDueIn(nowMs())), nullptr);
}

// A scan that could not be held is not typed, and the program goes on.  Once
// the arrival has its ticket, the scan path reports it by that; before, it
// could not even be recorded, and only the user is told.
void MainWindow::handleScan(std::string_view bytes, const Peer& client, bool broken) {
    try {
        handleArrival(state_, *this, *this, typing_->output(), bytes, client, broken);
    } catch (const std::exception&) {
        tellPasteFailed(NotTyped::NoMemory);
    }
}

void MainWindow::handleLine(const LineFramer::Line& line, const Peer& client, const std::shared_ptr<ScanRun>& run) {
    try {
        ::handleLine(state_, *this, *this, typing_->output(), line, client, run);
    } catch (const std::exception&) {
        tellPasteFailed(NotTyped::NoMemory);
    }
}

// The scan path's outcomes: the record, the sender over HTTP and 标签6.
void MainWindow::typed(const ScanJob& job) {
    settled(job.ticket);
    answerHttp(job.ticket, std::nullopt);
    if (log_) log_->settle(job.ticket, LogResult::Typed);
    if (status_.pasteFailed) {
        status_.pasteFailed = false;
        showStatus();
    }
}

// The code is listed already: the user can copy it from the history.  A
// batch whose window is gone sounds once, not once a code.
void MainWindow::notTyped(const ScanJob& job, NotTyped why) {
    settled(job.ticket);
    answerHttp(job.ticket, why);
    if (log_) log_->settle(job.ticket, LogResult::NotTyped);
    bool sound = true;
    if (why == NotTyped::WindowClosed && job.run) {
        sound = !job.run->closedTold;
        job.run->closedTold = true;
    }
    tellPasteFailed(why, sound);
}

void MainWindow::waitingForWindow(bool waiting) {
    status_.runWaiting = waiting;
    showStatus();
}

void MainWindow::tellPasteFailed(NotTyped why, bool sound) {
    if (why == NotTyped::Empty) return;  // nothing was scanned: nothing to tell
    status_.pasteFailed = true;
    status_.outputWrong = why == NotTyped::OutputWrong;
    status_.copied = false;
    showStatus();
    if (sound) MessageBeep(MB_ICONHAND);
    if (why == NotTyped::Elevated && !failureTip_) {
        failureTip_ = std::make_unique<Tooltip>(window_, 标签6->window());
        failureTip_->setText(said(UiString::提示提升目标));
    }
}

// Posted after an outcome while senders are held back: the next scan has
// left the queue by the time it comes.
void MainWindow::onLineRoom() {
    lineRoomPosted_ = false;
    lines_.roomAgain();
}

void MainWindow::retryListening() {
    服务器1->retryListening();
    服务器2->retryListening();
    if (http_) http_->retryListening();
    showPortStatus();
}

void MainWindow::showClientText(UiTextView text) {
    lastClient_ = text;
    showClientLabel();
}

// The retry timer runs exactly while some port is down.
void MainWindow::showPortStatus() {
    if (!服务器1->listening() || !服务器2->listening() || (http_ && !http_->listening()))
        SetTimer(window_, ListenRetryTimerId, ListenRetryMs, nullptr);
    else if (KillTimer(window_, ListenRetryTimerId))
        lastClient_.clear();  // both listen again: clients are shown as usual from now
    showClientLabel();
}

// 标签客户端: a setting that lets nobody in, and a port that is down, are
// what the user must see first; then the last client, or one turned away;
// before any, that only the Allow list may connect.
void MainWindow::showClientLabel() {
    std::vector<int32_t> down;
    if (!服务器1->listening()) down.push_back(ScanPort);
    if (!服务器2->listening()) down.push_back(DrainPort);
    if (http_ && !http_->listening()) down.push_back(http_->port());
    UiText text;
    if (!state_.options.allow)
        text = said(UiString::标签客户端Allow设置有误);
    else if (!down.empty())
        text = portsDownText(down, language_);
    else if (!lastClient_.empty())
        text = lastClient_;
    else if (!state_.options.allow->everyoneAllowed())
        text = said(UiString::标签客户端仅限Allow列表);
    if (标签客户端->caption() != text) 标签客户端->setCaption(text);
}

// The log is kept only when the settings name a file.
void MainWindow::openLog(const Text& runDirectory) {
    if (state_.options.logName.empty()) return;
    const bool utf8 = logLinesInUtf8(state_.options.encoding.decoded(), GetACP());
    const WidePath path = logFilePath(utf16Of(runDirectory, AnsiCodePage), state_.options.logName);
    log_ = std::make_unique<DiskLog>(window_, std::make_shared<LogFile>(path, utf8 ? Utf8CodePage : GetACP()), utf8);
}

// "日志失败！" stands while lines wait for the file, and for the rest of the
// run once lines were not kept; what was lost is told over it.
void MainWindow::onLogState(LogState state) {
    if (!log_) return;  // told as the window let the log go
    status_.logFailing = state.failing || log_->linesNotKept() > 0;
    showStatus();
    if (state.dropped == logLinesDropped_) return;
    logLinesDropped_ = state.dropped;
    tellLogLinesLost();
}

void MainWindow::tellLinesNotKept() {
    status_.logFailing = true;
    showStatus();
    tellLogLinesLost();
}

void MainWindow::tellLogLinesLost() {
    UiText text;
    if (logLinesDropped_) text = uiTextWith(UiString::提示日志丢失, language_, uiNumber(logLinesDropped_));
    if (const uint64_t notKept = log_->linesNotKept())
        text += (text.empty() ? L"" : L"\r\n") + uiTextWith(UiString::提示日志未记录, language_, uiNumber(notKept));
    if (text.empty()) return;
    if (!logLostTip_) logLostTip_ = std::make_unique<Tooltip>(window_, 标签6->window());
    logLostTip_->setText(text);
}

// What waits is written, or put in the side file, before the program ends.
// At the end of the session Windows waits for no box.
void MainWindow::closeLog(bool sessionEnds) {
    if (!log_) return;
    const uint64_t lost = log_->close(sessionEnds);
    if (lost && !sessionEnds)
        MessageBoxW(nullptr, uiTextWith(UiString::日志丢失框, language_, uiNumber(lost)).c_str(),
                    UiText(said(UiString::提示标题)).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

uint64_t MainWindow::recordArrival(const Peer& client, std::string_view code, uint32_t codePage, bool dropped) {
    const uint64_t ticket = ++lastTicket_;
    if (log_) {
        if (!log_->arrived(ticket, clientAddressText(client), code, codePage)) tellLinesNotKept();
        if (dropped) log_->settle(ticket, LogResult::Ignored);
    }
    if (httpRequest_) heardHttp(ticket, code, dropped);
    return ticket;
}

// What the settings switch on, once read.
void MainWindow::applyOptions() {
    state_.options.codePage = codePageFactsOf(state_.options.encoding.codePage);
    if (const std::optional<Text>& text = state_.options.groupSeparator)
        state_.options.groupSeparatorInCodePage = textIn(utf16Of(*text, Utf8CodePage), state_.options.encoding.codePage);
    typing_->setTyping(state_.options.typing);
    // A sender held back must find its bytes waiting in the system, not here.
    if (state_.options.frameLines) 服务器1->limitReads(LineReadBytes);
    lines_.setFraming(state_.options.frameStx ? Framing::StxEtx : Framing::Lines);
    startHttp();
    startReaders();
}
