/*
 * Runs a non-blocking HTTP server on one port: socket events and the deadline timer all arrive as
 * messages on a hidden window, which notificationProc dispatches here. An accepted connection
 * feeds its bytes to its request parser; each finished request gets a Waiting entry with an id and
 * is handed to onCode, then answered through answer(), or as received by the timer once due. flush
 * sends answers strictly in request order, closes a connection whose last answer is not kept
 * alive, and resumes a paused one. Anything that may drop a connection is followed by a fresh
 * lookup by socket, since drop destroys the Connection.
 */
#include "HttpListener.h"

#include <algorithm>

#include "../base/WindowClass.h"
#include "../net/ListenSocket.h"

namespace {

// Two message numbers: one for the listening socket's accepts, one for every connection's events,
// told apart by the socket in wParam.
constexpr UINT AcceptMessage = WM_APP + 0x79;
constexpr UINT ConnectionMessage = WM_APP + 0x78;
constexpr UINT_PTR DeadlineTimer = 1;
constexpr UINT DeadlineCheckMs = 250;
constexpr UINT IdleCheckMs = 5000;
constexpr wchar_t NotificationClass[] = L"HttpListenerNotification";
// One read takes at most this much; Winsock posts another FD_READ while more is pending.
constexpr std::size_t ReadBytes = 16 * 1024;

}  // namespace

HttpListener::HttpListener(int32_t port) : port_(port) {
    // The window comes first: listenOn ties the socket's events to it, and startListening fails
    // without it.
    window_ = messageWindow(NotificationClass, this, &HttpListener::notificationProc);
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
    // Any old listening socket goes first, so retryListening can call this again without holding
    // two.
    closeSocket(listenSocket_);
    listenSocket_ = listenOn(port_, window_.get(), AcceptMessage);
    return listening();
}

void HttpListener::closeSocket(SocketHandle& socket) {
    if (!socket) return;
    // An event mask of 0 stops further messages; ones already queued may still arrive, and
    // notificationProc ignores a socket it no longer finds.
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
        case FD_CLOSE:
            // A reset drops the connection at once, waiting requests included; an orderly close
            // goes to onClosed, which reads what is left.
            if (WSAGETSELECTERROR(lParam))
                self->drop(socket);  // reset: nobody takes an answer
            else
                self->onClosed(**it);
            break;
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
    // Only IPv4 peers are taken; past MaxConnections, or when events cannot be tied to the window,
    // the socket is closed at once.
    if (address.sin_family != AF_INET || connections_.size() >= MaxConnections ||
        WSAAsyncSelect(accepted.get(), window_.get(), ConnectionMessage, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        closeSocket(accepted);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->socket = std::move(accepted);
    connection->lastActive = GetTickCount64();
    connection->peer = {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
    // Turned away at its first request, with a 403 it can show.
    connection->admitted = !admission_ || admission_(connection->peer.ip);
    if (!connection->admitted && handlers_.onRefused) handlers_.onRefused(connection->peer);
    connections_.push_back(std::move(connection));
    armTimer();
}

// A connection whose answers are not taken, or that has many waiting, is
// read no more for now: TCP holds its sender back.
bool HttpListener::mayRead(const Connection& connection) const {
    // For example, with 8 requests waiting, or more than 16 KiB unsent, nothing more is read.
    return !connection.closing && connection.waiting.size() < MaxWaiting && connection.unsent.size() <= UnsentBytes;
}

void HttpListener::onRead(Connection& connection) {
    if (!mayRead(connection)) {
        // A closing connection is not marked paused, so flush never restarts reading on it.
        connection.paused = !connection.closing;
        return;
    }
    char bytes[ReadBytes];
    const int got = recv(connection.socket.get(), bytes, sizeof bytes, 0);
    if (got <= 0) return;  // a close comes as FD_CLOSE
    // Kept by value: onRequest may drop the connection, and find(socket) then tells whether
    // `connection` still refers to anything.
    const SOCKET socket = connection.socket.get();
    const uint64_t now = GetTickCount64();
    connection.lastActive = now;
    bool finished = false;
    // One read may finish several pipelined requests; each is handled in order.
    for (const HttpRequest& request : connection.requests.feed(std::string_view(bytes, static_cast<std::size_t>(got)))) {
        finished = true;
        onRequest(connection, request);
        if (find(socket) == connections_.end() || connection.closing) return;
    }
    if (const std::optional<int> error = connection.requests.error()) {
        // A parse error ends the connection: 413 and 431 keep their kind, any other code becomes
        // Bad Request.
        refuse(connection, *error == 413 ? Answer::TooLarge : *error == 431 ? Answer::HeadersTooLarge : Answer::BadRequest);
        return;
    }
    // A request's time runs from its first byte.
    if (!connection.requests.midRequest())
        connection.requestSince = 0;
    else if (finished || !connection.requestSince)
        connection.requestSince = now;
    armTimer();
}

// The answer's text, as the window words it; none without the handler.
std::string HttpListener::bodyOf(Answer answer) const { return handlers_.textOf ? handlers_.textOf(answer) : std::string(); }

void HttpListener::onRequest(Connection& connection, const HttpRequest& request) {
    // The 403 also ends the connection, so onRead handles no later request of the same read.
    if (!connection.admitted) return refuse(connection, Answer::Forbidden);
    // A burst past MaxWaiting in one read gets Busy, which closes the connection after the answers
    // before it.
    if (connection.waiting.size() >= MaxWaiting) return refuse(connection, Answer::Busy);
    const std::optional<std::string> code = codeOfRequest(request);
    // Ids rise across all connections, so answer() finds a request by its id alone.
    const uint64_t id = ++lastRequest_;
    // Due AnswerWithinMs from now, when the timer answers it as received.
    connection.waiting.push_back({id, request.keepAlive, GetTickCount64() + AnswerWithinMs, std::nullopt});
    if (!code) {
        // A request without a code gets Bad Request in its turn; the connection stays only if the
        // request kept it alive.
        answer(id, Answer::BadRequest, bodyOf(Answer::BadRequest));
        return;
    }
    armTimer();
    // The entry is pushed before onCode, so an answer() given from inside onCode finds it.
    if (handlers_.onCode) handlers_.onCode(id, connection.peer, *code);
}

// An answer that ends the connection: whatever waits before it goes first,
// and nothing more is read.  The connection may be gone after it.
void HttpListener::refuse(Connection& connection, Answer answer) {
    const uint64_t id = ++lastRequest_;
    connection.requestSince = 0;
    // Not kept alive, and due at 0, so the timer never replaces it and flush closes the connection
    // after sending it.
    connection.waiting.push_back({id, false, 0, std::nullopt});
    this->answer(id, answer, bodyOf(answer));
}

void HttpListener::answer(uint64_t request, Answer answer, const std::string& body) {
    for (auto& connection : connections_) {
        const auto waiting = std::find_if(connection->waiting.begin(), connection->waiting.end(),
                                          [&](const Waiting& w) { return w.request == request; });
        if (waiting == connection->waiting.end()) continue;
        // An answer already set, as received by the timer, is kept: a later outcome does not
        // replace it.
        if (!waiting->answer) waiting->answer = answerText(answer, body, waiting->keepAlive);
        // Only answers at the front go; one set for a later request waits for those before it.
        flush(*connection);
        // Ids are unique, so the first match ends the search; an id found nowhere, its connection
        // dropped or its answer sent, is ignored.
        return;
    }
}

// The answers known, in the order of their requests; a connection whose
// last answer says so is closed once it has gone.
bool HttpListener::flush(Connection& connection) {
    const SOCKET socket = connection.socket.get();
    // Stops at the first request still unanswered, keeping the order, and after an answer that
    // closes, so nothing follows it.
    while (!connection.closing && !connection.waiting.empty() && connection.waiting.front().answer) {
        connection.unsent += *connection.waiting.front().answer;
        connection.closing = !connection.waiting.front().keepAlive;
        connection.waiting.pop_front();
    }
    while (!connection.unsent.empty()) {
        const int sent = send(socket, connection.unsent.data(), static_cast<int>(connection.unsent.size()), 0);
        if (sent > 0) {
            // A partial send leaves the rest for the next pass or the next FD_WRITE.
            connection.unsent.erase(0, static_cast<std::size_t>(sent));
            connection.lastActive = GetTickCount64();
            continue;
        }
        if (WSAGetLastError() == WSAEWOULDBLOCK) return true;  // FD_WRITE tells when there is room again
        // Any other send error drops the connection; a caller given false must not touch it again.
        drop(socket);
        return false;
    }
    if (connection.closing) {
        // The send side is shut first, so the peer is told that nothing more follows before the
        // socket goes.
        shutdown(socket, SD_SEND);
        drop(socket);
        return false;
    }
    // Room again: what the sender sent meanwhile is read.
    if (connection.paused && mayRead(connection)) {
        connection.paused = false;
        // Winsock posts FD_READ again only after a recv, and onRead did none while paused, so one
        // is posted here to read what arrived meanwhile.
        PostMessageW(window_.get(), ConnectionMessage, static_cast<WPARAM>(socket), WSAMAKESELECTREPLY(FD_READ, 0));
    }
    return true;
}

// The sender has closed: what it sent last is read, and the connection
// goes once what waits for an answer has it.
void HttpListener::onClosed(Connection& connection) {
    const SOCKET socket = connection.socket.get();
    // At most eight reads, while bytes are pending and the connection lives and is not closing;
    // each may finish requests that still get answers.
    for (int reads = 0; reads < 8 && find(socket) != connections_.end() && !connection.closing; ++reads) {
        u_long pending = 0;
        if (ioctlsocket(socket, FIONREAD, &pending) != 0 || pending == 0) break;
        onRead(connection);
    }
    if (find(socket) == connections_.end()) return;
    // Nothing waits, or its last answer closes it anyway: it goes now.
    if (connection.waiting.empty() || connection.closing) return drop(socket);
    // Otherwise the last waiting answer closes the connection once it is sent, and no half-read
    // request is timed any more.
    connection.waiting.back().keepAlive = false;
    connection.requestSince = 0;
}

void HttpListener::onTimer() {
    const uint64_t now = GetTickCount64();
    std::vector<SOCKET> due, late, idle;
    for (auto& connection : connections_) {
        // With lastActive at 1000 ms, a quiet connection goes at the first tick from 31000 ms on.
        const bool quiet = connection->waiting.empty() && !connection->requestSince;
        if ((quiet && now >= connection->lastActive + IdleWithinMs) ||
            (connection->closing && now >= connection->lastActive + RequestWithinMs))
            idle.push_back(connection->socket.get());
        for (Waiting& waiting : connection->waiting)
            if (!waiting.answer && waiting.dueAt && now >= waiting.dueAt) {
                waiting.answer = answerText(Answer::Received, bodyOf(Answer::Received),
                                            waiting.keepAlive);
                due.push_back(connection->socket.get());
            }
        // A request begun RequestWithinMs ago and not finished is refused with Timeout, which
        // closes the connection.
        if (connection->requestSince && now >= connection->requestSince + RequestWithinMs) late.push_back(connection->socket.get());
    }
    // Each may close its connection: looked up afresh.
    for (const SOCKET socket : due)
        if (const auto it = find(socket); it != connections_.end()) flush(**it);
    for (const SOCKET socket : late)
        if (const auto it = find(socket); it != connections_.end()) refuse(**it, Answer::Timeout);
    // Idle ones come last; one already dropped by flush or refuse is found nowhere and skipped.
    for (const SOCKET socket : idle) drop(socket);
    armTimer();
}

// The timer runs only while there is a connection: often while a request
// waits or is being read, seldom while kept connections only wait.
void HttpListener::armTimer() {
    const bool busy = std::any_of(connections_.begin(), connections_.end(), [](const auto& c) {
        return c->requestSince || std::any_of(c->waiting.begin(), c->waiting.end(), [](const Waiting& w) { return !w.answer; });
    });
    // No connection kills the timer; 250 ms while a deadline may fall due, 5000 ms while only idle
    // limits are watched.
    const UINT period = connections_.empty() ? 0 : busy ? DeadlineCheckMs : IdleCheckMs;
    // SetTimer restarts the tick, so it is called only when the period changes; frequent calls
    // would keep pushing it back.
    if (period == timerPeriod_) return;
    if (period)
        SetTimer(window_.get(), DeadlineTimer, period, nullptr);
    else
        KillTimer(window_.get(), DeadlineTimer);
    timerPeriod_ = period;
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
    // Erasing destroys the Connection: no reference to it may be used after this.
    connections_.erase(it);
    armTimer();
}
