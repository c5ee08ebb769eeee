#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the dialogs' pages: a thread accepts, and each
// connection is served by a thread of its own while it lives, with keep-alive, so that a page's
// calls go over a warm connection. Every socket sends at once (TCP_NODELAY): a page call's answer
// is a few hundred bytes, which Nagle's rule and the browser's delayed acknowledgement would
// otherwise hold for tens of milliseconds.
//
// A connection is trusted once a request on it shows a page's secret (`Handler::trusted`).
// Until then it must deliver its whole request within a short time and shares a small number of
// places with the other untrusted ones; when they are full, the oldest is closed for the new
// one. A refused request closes its connection. So connections that never show the secret, or
// trickle their headers, cannot keep the page's own requests from being served.
//
// Threads sleep on their socket and the server's stop signal together, so an idle server (its
// listener and the page's kept-alive connections) costs no wake-ups and stops at once. Only an
// untrusted connection, which may be evicted, looks every short while whether it was: Windows
// wakes no thread that waits on a socket another thread shuts down.
#include "HttpMessage.h"
#include "StopSignal.h"

#include <winsock2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace browser {

class LoopbackHttpServer {
public:
    struct Handler {
        // Whether the request shows the page's secret (checked before `respond`).
        std::function<bool(const HttpRequest&)> trusted;
        // The answer; run on the connection's thread.
        std::function<HttpResponse(const HttpRequest&, bool trusted)> respond;
        // Whose the request is (0: no one's), so that `closeServing` can end its connection.
        std::function<uint64_t(const HttpRequest&)> owner;
    };
    struct Limits {
        size_t untrustedConnections = 8;
        size_t trustedConnections = 32;
        // For an untrusted connection to deliver its whole request.
        std::chrono::milliseconds untrustedPatience{2000};
        // For a trusted connection to begin and deliver its next request.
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
    struct Connection {
        uint64_t id = 0;
        SOCKET socket = INVALID_SOCKET;
        bool trusted = false;
        bool closing = false; // evicted or the server stops: no longer counted
        bool finished = false;
        uint64_t servingOwner = 0; // whose request is being answered (0: none)
        std::thread thread;
    };

    void acceptLoop();
    void admit(SOCKET socket);
    void serve(Connection& connection);
    // Reads into `buffer` until it holds `wanted` bytes (or, with wanted 0, until the head
    // parses); false when the peer went away, the time ran out or the server stops.
    bool receive(Connection& connection, std::string& buffer, size_t wanted,
                 std::chrono::steady_clock::time_point deadline);
    // Marks the connection trusted; false when every trusted place is taken.
    bool trust(Connection& connection);
    void finish(Connection& connection);
    // Whether the connection is to close (evicted, or the server stops).
    bool toClose(const Connection& connection);
    void setServing(Connection& connection, uint64_t owner);
    void reapFinished();

    Handler m_handler;
    Limits m_limits;
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = -1;
    std::unique_ptr<StopSignal> m_stop; // raised when the server stops
    std::thread m_acceptor;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    uint64_t m_nextId = 1;
    std::list<Connection> m_connections; // oldest first
};

} // namespace browser
