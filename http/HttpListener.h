#pragma once
// The HTTP listener for phone apps that forward each scan as a request
// ("HttpPort"): its own port, beside the scan port.  Each request's code is
// handed on, and the request waits for its answer: the scan's outcome, or
// "received" once AnswerWithinMs have passed.  Answers go in the order of
// the requests, on connections kept as long as the app keeps them.  What a
// connection may hold is bounded; one that does not finish its request in
// RequestWithinMs is closed.  Readiness arrives as window messages on a
// window of its own, as for the scan port's listener, and its one timer is
// that window's: nothing here waits.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../base/WinHandles.h"
#include "../net/AddressText.h"
#include "HttpRequests.h"
#include "ScanRequests.h"

class HttpListener {
public:
    static constexpr uint32_t AnswerWithinMs = 3000;
    static constexpr uint32_t RequestWithinMs = 10000;
    // A kept connection with nothing going on is closed after this long (a
    // phone that left the network says nothing), and a closing one whose
    // peer does not take its last answer after RequestWithinMs.
    static constexpr uint32_t IdleWithinMs = 30000;
    static constexpr std::size_t MaxConnections = 64;
    // Requests of one connection that wait for their answers: past this,
    // and past UnsentBytes not taken, the connection is read no more until
    // they have gone; a burst of more in one read is refused.
    static constexpr std::size_t MaxWaiting = 8;
    static constexpr std::size_t UnsentBytes = 16 * 1024;

    struct Handlers {
        // A request's code, in UTF-8: answer(request, ...) tells its outcome.
        std::function<void(uint64_t request, const Peer& client, const std::string& code)> onCode;
        // A sender that Allow does not name.
        std::function<void(const Peer& client)> onRefused;
        // The text of each answer that says no more than its kind.
        std::function<std::string(Answer answer)> textOf;
    };
    using Admission = std::function<bool(uint32_t peer)>;

    explicit HttpListener(int32_t port);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    void bind(Handlers handlers) { handlers_ = std::move(handlers); }
    void setAdmission(Admission admission) { admission_ = std::move(admission); }
    // A request's outcome; ignored once it was answered as received.
    void answer(uint64_t request, Answer answer, const std::string& body);
    bool listening() const { return listenSocket_.get() != INVALID_SOCKET; }
    bool retryListening() { return listening() || startListening(); }
    int32_t port() const { return port_; }

private:
    struct Waiting {
        uint64_t request;
        bool keepAlive;
        uint64_t dueAt;
        std::optional<std::string> answer;  // the whole answer, once known
    };
    struct Connection {
        SocketHandle socket;
        Peer peer;
        bool admitted = true;
        HttpRequests requests;
        std::deque<Waiting> waiting;
        uint64_t requestSince = 0;  // a request begun and not finished: since then
        uint64_t lastActive = 0;    // the last read or write
        std::string unsent;
        bool closing = false;  // closed once what is unsent has gone
        bool paused = false;   // not read until its answers have gone
    };

    static LRESULT CALLBACK notificationProc(HWND, UINT, WPARAM, LPARAM);
    bool startListening();
    void closeSocket(SocketHandle& socket);
    void onAccept();
    void onRead(Connection& connection);
    void onClosed(Connection& connection);
    void onRequest(Connection& connection, const HttpRequest& request);
    void refuse(Connection& connection, Answer answer);
    std::string bodyOf(Answer answer) const;
    // False once the connection is gone.
    bool flush(Connection& connection);
    bool mayRead(const Connection& connection) const;
    void onTimer();
    void armTimer();
    std::vector<std::unique_ptr<Connection>>::iterator find(SOCKET socket);
    void drop(SOCKET socket);

    int32_t port_;
    SocketHandle listenSocket_;
    WindowHandle window_;
    std::vector<std::unique_ptr<Connection>> connections_;
    uint64_t lastRequest_ = 0;
    UINT timerPeriod_ = 0;
    Handlers handlers_;
    Admission admission_;
};
