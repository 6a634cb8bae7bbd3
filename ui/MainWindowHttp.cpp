// MainWindow, the scans forwarded over HTTP: the listener on HttpPort, the
// code of each request handed to the scan path as any scan, and the
// request answered with that scan's outcome.
#include "../app/ScanHandler.h"
#include "../encoding/CodePages.h"
#include "MainWindow.h"

namespace {

UiString reasonOf(NotTyped why) {
    switch (why) {
    case NotTyped::NoTarget: return UiString::原因无窗口;
    case NotTyped::Elevated: return UiString::原因权限;
    case NotTyped::ClipboardBusy:
    case NotTyped::ClipboardFailed:
    case NotTyped::ClipboardTaken: return UiString::原因剪贴板;
    case NotTyped::NeverRead: return UiString::原因未读取;
    case NotTyped::InputRefused: return UiString::原因按键被拒绝;
    case NotTyped::WindowChanged:
    case NotTyped::WindowClosed: return UiString::原因窗口已切换;
    case NotTyped::TooLong: return UiString::原因太长;
    case NotTyped::OutputWrong: return UiString::原因Output设置有误;
    case NotTyped::QueueFull:
    case NotTyped::Empty:
    case NotTyped::NoMemory:
    case NotTyped::Broken: break;
    }
    return UiString::原因其他;
}

UiString textOf(Answer answer) {
    switch (answer) {
    case Answer::Received: return UiString::应答已收到;
    case Answer::Forbidden: return UiString::应答不在列表;
    case Answer::TooLarge:
    case Answer::HeadersTooLarge: return UiString::应答太大;
    case Answer::Timeout: return UiString::应答超时;
    case Answer::Busy: return UiString::原因其他;
    case Answer::Typed:
    case Answer::Ignored:
    case Answer::NotTyped:
    case Answer::BadRequest: break;
    }
    return UiString::应答无条码;
}

}  // namespace

// No key, no listener.
void MainWindow::startHttp() {
    if (!state_.options.httpPort) return;
    http_ = std::make_unique<HttpListener>(state_.options.httpPort);
    http_->setAdmission([this](uint32_t peer) { return state_.options.allow && state_.options.allow->allows(peer); });
    http_->bind({
        [this](uint64_t request, const Peer& client, const std::string& code) { onHttpCode(request, client, code); },
        [this](const Peer& client) {
            showClientText(uiTextWith(UiString::标签客户端已拒绝, language_, utf16Of(clientAddressText(client), AnsiCodePage)));
        },
        [this](Answer answer) { return utf8Of(said(textOf(answer))); },
    });
}

// The arrival this code makes is the request's: its ticket names it when
// the outcome comes, and a code dropped as the same one again is answered
// at once.
void MainWindow::onHttpCode(uint64_t request, const Peer& client, const std::string& code) {
    showClientText(utf16Of(clientAddressText(client), AnsiCodePage));
    httpRequest_ = request;
    try {
        handleRequestCode(state_, *this, *this, typing_->output(), code, client);
    } catch (const std::exception&) {
        tellPasteFailed(NotTyped::NoMemory);
        http_->answer(request, Answer::NotTyped, utf8Of(uiTextWith(UiString::应答未输入, language_, said(UiString::原因其他))));
    }
    httpRequest_.reset();
}

void MainWindow::heardHttp(uint64_t ticket, std::string_view code, bool dropped) {
    const uint64_t request = *httpRequest_;
    httpRequest_.reset();  // one arrival a request
    if (dropped && http_) {
        http_->answer(request, Answer::Ignored, utf8Of(uiTextWith(UiString::应答已忽略, language_, utf16Of(code, Utf8CodePage))));
        return;
    }
    httpTickets_[ticket] = {request, Text(code)};
}

void MainWindow::answerHttp(uint64_t ticket, std::optional<NotTyped> failure) {
    const auto found = httpTickets_.find(ticket);
    if (found == httpTickets_.end()) return;
    const HttpScan scan = std::move(found->second);
    httpTickets_.erase(found);
    if (!http_) return;
    if (failure)
        http_->answer(scan.request, Answer::NotTyped,
                      utf8Of(uiTextWith(UiString::应答未输入, language_, said(reasonOf(*failure)))));
    else
        http_->answer(scan.request, Answer::Typed,
                      utf8Of(uiTextWith(UiString::应答已输入, language_, utf16Of(scan.code, Utf8CodePage))));
}

// With HttpPort, the URL to enter in the phone app, after the addresses.
UiText MainWindow::httpTipLine() const {
    if (!state_.options.httpPort) return {};
    const TextArray& addresses = state_.localAddresses;
    const Text address = addresses.empty() ? Text("127.0.0.1") : addresses[shownAddress_ < addresses.size() ? shownAddress_ : 0];
    const UiText where = utf16Of(address + ":" + std::to_string(state_.options.httpPort), AnsiCodePage);
    return L"\r\n" + uiTextWith(UiString::提示网址, language_, where);
}
