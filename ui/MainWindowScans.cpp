// The main window's side of the scan path: what 服务器1 delivers, long codes
// gathered from their pieces, and the listeners' ports as 标签客户端 shows them.
#include "../app/ScanHandler.h"
#include "MainWindow.h"
#include "UiRules.h"

namespace {

constexpr UINT ListenRetryMs = 2000;

}  // namespace

// What is due is handled at every arrival too, not only at the timer: while
// a peer streams, its notifications keep the queue busy, and a timer message
// is only made when the queue is empty.
void MainWindow::onScanData(std::string_view bytes, const Text& clientAddress) {
    onGatheringDue();
    bool gathered = false;
    try {
        gathered = gathering_.take(clientAddress, bytes, nowMs());
    } catch (const std::exception&) {
        // Too little memory to gather: the piece is handled on its own.
    }
    if (gathered)
        SetTimer(window_, GatheringTimerId, static_cast<UINT>(gathering_.nextDueIn(nowMs())), nullptr);
    else
        handleScan(bytes, clientAddress);
}

void MainWindow::onScanClientLeft(const Text& clientAddress) {
    if (const auto gathered = gathering_.finish(clientAddress)) handleScan(gathered->bytes, gathered->client);
}

void MainWindow::onGatheringDue() {
    if (gathering_.idle()) return;
    for (const ArrivalGathering::Arrival& arrival : gathering_.due(nowMs()))
        handleScan(arrival.bytes, arrival.client);
    if (gathering_.idle())
        KillTimer(window_, GatheringTimerId);
    else
        SetTimer(window_, GatheringTimerId, static_cast<UINT>(gathering_.nextDueIn(nowMs())), nullptr);
}

// Nothing may unwind into the message loop: a scan that could not be held
// is not typed, and the program goes on.
void MainWindow::handleScan(std::string_view bytes, const Text& clientAddress) {
    try {
        handleArrival(state_, *this, typing_->output(), bytes, clientAddress);
    } catch (const std::exception&) {
        notTyped({}, NotTyped::NoMemory);
    }
}

void MainWindow::retryListening() {
    服务器1->retryListening();
    服务器2->retryListening();
    showPortStatus();
}

// The retry timer runs exactly while some port is down.
void MainWindow::showPortStatus() {
    std::vector<int32_t> down;
    if (!服务器1->listening()) down.push_back(ScanPort);
    if (!服务器2->listening()) down.push_back(DrainPort);
    const Text text = portsDownText(down);
    if (!down.empty()) {
        标签客户端->setCaption(text);
        SetTimer(window_, ListenRetryTimerId, ListenRetryMs, nullptr);
    } else if (KillTimer(window_, ListenRetryTimerId)) {
        标签客户端->setCaption("");  // both listen again: clients are shown as usual
    }
}
