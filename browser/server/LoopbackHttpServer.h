#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the dialogs' pages. One thread, the reception,
// accepts the connections and reads every new one's request head; a connection whose head shows
// a page's secret (`Handler::trusted`) is handed to a thread of its own, which serves it with
// keep-alive, so that a page's calls go over a warm connection. Every socket sends at once
// (TCP_NODELAY): a page call's answer is a few hundred bytes, which Nagle's rule and the
// browser's delayed acknowledgement would otherwise hold for tens of milliseconds.
//
// Any local process can connect, so strangers are kept from the page's way: a connection that
// has not shown the secret costs a socket and the bytes of its head, no thread, and must deliver
// its head within a short time. The reception reads every waiting connection that has sent
// something before it accepts the next one, and many connections wait at once (the oldest gives
// way only when all places are taken), so the browser's own connection is read and handed on
// however many strangers hold theirs open; once trusted, no stranger can take its place. A
// connection that is not trusted gets one answer (a refusal) and is closed.
//
// Threads sleep on their socket and the server's stop signal together, so an idle server (its
// listener and the page's kept-alive connections) costs no wake-ups and stops at once.
#include "HttpMessage.h"
#include "StopSignal.h"

#include <winsock2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace browser {

class LoopbackHttpServer {
public:
    struct Handler {
        // Whether the request shows the page's secret (checked before `respond`).
        std::function<bool(const HttpRequest&)> trusted;
        // The answer; run on a server thread (the reception's for a request that is not trusted).
        std::function<HttpResponse(const HttpRequest&, bool trusted)> respond;
        // Whose the request is (0: no one's), so that `closeServing` can end its connection.
        std::function<uint64_t(const HttpRequest&)> owner;
    };
    struct Limits {
        // Connections that have not shown their request's head yet, read together.
        size_t waitingConnections = 512;
        size_t trustedConnections = 32;
        // For a new connection to deliver its request's head.
        std::chrono::milliseconds untrustedPatience{2000};
        // For a trusted connection to begin and deliver its next request (and its first one's body).
        std::chrono::milliseconds trustedPatience{15000};
    };

    // Listens on a port the system picks; throws std::runtime_error when it cannot.
    explicit LoopbackHttpServer(Limits limits);
    // Starts serving the connections with `handler`.
    void start(Handler handler);
    // Stops accepting, closes every connection and returns once no thread of the server runs.
    // Streams must end by themselves (their source closes first).
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Closes every connection serving a request of `owner` now, so that a thread blocked
    // sending to a browser that stopped reading returns at once: Winsock has no send timeout.
    // A request whose owner is taken after this is the handler's to refuse.
    void closeServing(uint64_t owner);

    int port() const noexcept { return m_port; }

private:
    using Clock = std::chrono::steady_clock;

    // A connection the reception holds: it has not shown a whole request head yet, or it was
    // answered and what it still sends is read and dropped before it closes.
    struct Waiting {
        SOCKET socket = INVALID_SOCKET;
        std::string received;
        size_t searched = 0; // bytes of `received` already known to hold no head's end
        Clock::time_point deadline;
        bool answered = false;
        size_t dropped = 0;
    };
    // A trusted connection, served by a thread of its own.
    struct Connection {
        SOCKET socket = INVALID_SOCKET;
        std::string received; // what the reception read of its first request
        bool closing = false;  // the server stops or its owner closes it
        bool finished = false;
        uint64_t servingOwner = 0; // whose request is being answered (0: none)
        std::thread thread;
    };

    void receptionLoop();
    void accept(Clock::time_point now);
    // Reads what a waiting connection sent and acts on a whole head; false once it is closed.
    bool readWaiting(Waiting& waiting, Clock::time_point now);
    // Answers a connection the reception will not hand on, and lets it drain.
    void answerWaiting(Waiting& waiting, const HttpResponse& response, Clock::time_point now);
    // Gives a trusted connection a thread; false when every trusted place is taken.
    bool handOn(Waiting& waiting);
    void serve(Connection& connection);
    // Reads into `buffer` until it holds `wanted` bytes (or, with wanted 0, until the head
    // parses); false when the peer went away, the time ran out or the server stops.
    bool receive(Connection& connection, std::string& buffer, size_t wanted, Clock::time_point deadline);
    void finish(Connection& connection);
    void setServing(Connection& connection, uint64_t owner);
    void reapFinished();

    Handler m_handler;
    Limits m_limits;
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = -1;
    std::unique_ptr<StopSignal> m_stop; // raised when the server stops
    std::thread m_reception;
    std::list<Waiting> m_waiting;      // the reception's own, oldest first
    Clock::time_point m_acceptPause{}; // no accepting before then: the system had no socket to give

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::list<Connection> m_connections; // trusted
};

} // namespace browser
