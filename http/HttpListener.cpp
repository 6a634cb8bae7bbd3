#include "HttpListener.h"

#include <algorithm>

#include "../base/WindowClass.h"

namespace {

constexpr UINT AcceptMessage = WM_APP + 0x79;
constexpr UINT ConnectionMessage = WM_APP + 0x78;
constexpr UINT_PTR DeadlineTimer = 1;
constexpr UINT DeadlineCheckMs = 250;
constexpr wchar_t NotificationClass[] = L"HttpListenerNotification";
constexpr std::size_t ReadBytes = 16 * 1024;

}  // namespace

HttpListener::HttpListener(int32_t port) : port_(port) {
    registerWindowClass(NotificationClass);
    window_.reset(CreateWindowExW(0, NotificationClass, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
    if (window_) attachWindow(window_.get(), this, &HttpListener::notificationProc);
    startListening();
}

HttpListener::~HttpListener() {
    if (window_) KillTimer(window_.get(), DeadlineTimer);
    for (auto& connection : connections_) closeSocket(connection->socket);
    connections_.clear();
    closeSocket(listenSocket_);
}

bool HttpListener::startListening() {
    if (!window_) return false;
    closeSocket(listenSocket_);
    listenSocket_.reset(socket(AF_INET, SOCK_STREAM, 0));
    if (!listening()) return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<u_short>(port_ & 0xFFFF));
    const bool ok = ::bind(listenSocket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::listen(listenSocket_.get(), SOMAXCONN) == 0 &&
                    WSAAsyncSelect(listenSocket_.get(), window_.get(), AcceptMessage, FD_ACCEPT) == 0;
    if (!ok) closeSocket(listenSocket_);
    return listening();
}

void HttpListener::closeSocket(SocketHandle& socket) {
    if (!socket) return;
    WSAAsyncSelect(socket.get(), window_.get(), 0, 0);
    socket.reset();
}

LRESULT CALLBACK HttpListener::notificationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = windowOwner<HttpListener>(window);
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == AcceptMessage) {
        self->onAccept();
    } else if (message == WM_TIMER && wParam == DeadlineTimer) {
        self->onTimer();
    } else if (message == ConnectionMessage) {
        const auto socket = static_cast<SOCKET>(wParam);
        const auto it = self->find(socket);
        if (it == self->connections_.end()) return 0;
        switch (WSAGETSELECTEVENT(lParam)) {
        case FD_READ: self->onRead(**it); break;
        case FD_WRITE: self->flush(**it); break;
        case FD_CLOSE: self->onClosed(**it); break;
        }
    } else {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return 0;
}

void HttpListener::onAccept() {
    sockaddr_in address = {};
    int length = sizeof address;
    SocketHandle accepted(accept(listenSocket_.get(), reinterpret_cast<sockaddr*>(&address), &length));
    if (!accepted) return;
    if (address.sin_family != AF_INET || connections_.size() >= MaxConnections ||
        WSAAsyncSelect(accepted.get(), window_.get(), ConnectionMessage, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        closeSocket(accepted);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->socket = std::move(accepted);
    connection->peer = {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
    // Turned away at its first request, with a 403 it can show.
    connection->admitted = !admission_ || admission_(connection->peer.ip);
    if (!connection->admitted && handlers_.onRefused) handlers_.onRefused(connection->peer);
    connections_.push_back(std::move(connection));
}

void HttpListener::onRead(Connection& connection) {
    if (connection.closing) return;
    char bytes[ReadBytes];
    const int got = recv(connection.socket.get(), bytes, sizeof bytes, 0);
    if (got <= 0) return;  // a close comes as FD_CLOSE
    const SOCKET socket = connection.socket.get();
    for (const HttpRequest& request : connection.requests.feed(std::string_view(bytes, static_cast<std::size_t>(got)))) {
        onRequest(connection, request);
        if (find(socket) == connections_.end() || connection.closing) return;
    }
    if (const std::optional<int> error = connection.requests.error()) {
        refuse(connection, *error == 413 ? Answer::TooLarge : *error == 431 ? Answer::HeadersTooLarge : Answer::BadRequest);
        return;
    }
    const uint64_t now = GetTickCount64();
    connection.requestSince = connection.requests.midRequest() ? (connection.requestSince ? connection.requestSince : now) : 0;
    armTimer();
}

void HttpListener::onRequest(Connection& connection, const HttpRequest& request) {
    if (!connection.admitted) return refuse(connection, Answer::Forbidden);
    if (connection.waiting.size() >= MaxWaiting) return refuse(connection, Answer::TooLarge);
    const std::optional<std::string> code = codeOfRequest(request);
    const uint64_t id = ++lastRequest_;
    connection.waiting.push_back({id, request.keepAlive, GetTickCount64() + AnswerWithinMs, std::nullopt});
    if (!code) {
        answer(id, Answer::BadRequest, handlers_.textOf ? handlers_.textOf(Answer::BadRequest) : std::string());
        return;
    }
    armTimer();
    if (handlers_.onCode) handlers_.onCode(id, connection.peer, *code);
}

// An answer that ends the connection: whatever waits before it goes first.
void HttpListener::refuse(Connection& connection, Answer answer) {
    const uint64_t id = ++lastRequest_;
    connection.waiting.push_back({id, false, 0, std::nullopt});
    this->answer(id, answer, handlers_.textOf ? handlers_.textOf(answer) : std::string());
    // Nothing more is read: the waiting requests before it are still answered.
    connection.requestSince = 0;
}

void HttpListener::answer(uint64_t request, Answer answer, const std::string& body) {
    for (auto& connection : connections_) {
        const auto waiting = std::find_if(connection->waiting.begin(), connection->waiting.end(),
                                          [&](const Waiting& w) { return w.request == request; });
        if (waiting == connection->waiting.end()) continue;
        if (!waiting->answer) waiting->answer = answerText(answer, body, waiting->keepAlive);
        flush(*connection);
        return;
    }
}

// The answers known, in the order of their requests; a connection whose
// last answer says so is closed once it has gone.
void HttpListener::flush(Connection& connection) {
    while (!connection.closing && !connection.waiting.empty() && connection.waiting.front().answer) {
        connection.unsent += *connection.waiting.front().answer;
        connection.closing = !connection.waiting.front().keepAlive;
        connection.waiting.pop_front();
    }
    while (!connection.unsent.empty()) {
        const int sent = send(connection.socket.get(), connection.unsent.data(), static_cast<int>(connection.unsent.size()), 0);
        if (sent <= 0) return;  // FD_WRITE tells when there is room again
        connection.unsent.erase(0, static_cast<std::size_t>(sent));
    }
    if (connection.closing) {
        shutdown(connection.socket.get(), SD_SEND);
        drop(connection.socket.get());
    }
}

// The sender has closed: what it sent last is read, and the connection
// goes once what waits for an answer has it.
void HttpListener::onClosed(Connection& connection) {
    const SOCKET socket = connection.socket.get();
    for (int reads = 0; reads < 8 && find(socket) != connections_.end() && !connection.closing; ++reads) {
        u_long pending = 0;
        if (ioctlsocket(socket, FIONREAD, &pending) != 0 || pending == 0) break;
        onRead(connection);
    }
    if (find(socket) == connections_.end()) return;
    if (connection.waiting.empty() || connection.closing) return drop(socket);
    connection.waiting.back().keepAlive = false;
    connection.requestSince = 0;
}

void HttpListener::onTimer() {
    const uint64_t now = GetTickCount64();
    std::vector<SOCKET> due, late;
    for (auto& connection : connections_) {
        for (Waiting& waiting : connection->waiting)
            if (!waiting.answer && waiting.dueAt && now >= waiting.dueAt) {
                waiting.answer = answerText(Answer::Received, handlers_.textOf ? handlers_.textOf(Answer::Received) : "",
                                            waiting.keepAlive);
                due.push_back(connection->socket.get());
            }
        if (connection->requestSince && now >= connection->requestSince + RequestWithinMs) late.push_back(connection->socket.get());
    }
    // Each may close its connection: looked up afresh.
    for (const SOCKET socket : due)
        if (const auto it = find(socket); it != connections_.end()) flush(**it);
    for (const SOCKET socket : late)
        if (const auto it = find(socket); it != connections_.end()) refuse(**it, Answer::Timeout);
    armTimer();
}

// The timer runs only while some request waits or is being read.
void HttpListener::armTimer() {
    const bool needed = std::any_of(connections_.begin(), connections_.end(), [](const auto& c) {
        return c->requestSince || std::any_of(c->waiting.begin(), c->waiting.end(), [](const Waiting& w) { return !w.answer; });
    });
    if (needed && !timerSet_) timerSet_ = SetTimer(window_.get(), DeadlineTimer, DeadlineCheckMs, nullptr) != 0;
    if (!needed && timerSet_) {
        KillTimer(window_.get(), DeadlineTimer);
        timerSet_ = false;
    }
}

std::vector<std::unique_ptr<HttpListener::Connection>>::iterator HttpListener::find(SOCKET socket) {
    return std::find_if(connections_.begin(), connections_.end(),
                        [socket](const auto& c) { return c->socket.get() == socket; });
}

// A request still waiting for its outcome gets none: its sender has gone.
void HttpListener::drop(SOCKET socket) {
    const auto it = find(socket);
    if (it == connections_.end()) return;
    closeSocket((*it)->socket);
    connections_.erase(it);
}
