#include "LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace browser {
namespace {

using Clock = std::chrono::steady_clock;

// How often an untrusted connection looks whether it was evicted.
constexpr long long kEvictionCheckMs = 100;

// Whether the socket has something to read (or has ended) within `timeoutMs`.
bool readable(SOCKET socket, int timeoutMs)
{
    WSAPOLLFD ready{socket, POLLRDNORM, 0};
    return WSAPoll(&ready, 1, timeoutMs) > 0;
}

// Whether the peer of a stream has closed its end: a browser sends nothing more on a stream
// it reads, so anything it sends is dropped.
bool peerClosed(SOCKET socket)
{
    if (!readable(socket, 0))
        return false;
    char chunk[512];
    return ::recv(socket, chunk, sizeof chunk, 0) <= 0;
}

// Sleeps until `socket` has something to read (or has ended), `stop` is raised or `timeoutMs`
// passes (-1: no limit); true only for the first.
bool readableBeforeStop(SOCKET socket, const StopSignal& stop, int timeoutMs)
{
    WSAPOLLFD ready[2]{{socket, POLLRDNORM, 0}, {stop.waitable(), POLLRDNORM, 0}};
    return WSAPoll(ready, 2, timeoutMs) > 0 && ready[1].revents == 0;
}

bool sendAll(SOCKET socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        const int piece = static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20));
        const int sent = ::send(socket, bytes.data(), piece, 0);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// A refusal is sent before the rest of the request is read; closing with unread bytes would
// reset the connection and could lose the answer, so the rest is read and dropped first, briefly.
void closeGently(SOCKET socket)
{
    ::shutdown(socket, SD_SEND);
    const auto deadline = Clock::now() + std::chrono::milliseconds(200);
    char chunk[16384];
    size_t dropped = 0;
    while (dropped < (1u << 20) && Clock::now() < deadline) {
        if (!readable(socket, 50))
            continue;
        const int count = ::recv(socket, chunk, sizeof chunk, 0);
        if (count <= 0)
            return;
        dropped += static_cast<size_t>(count);
    }
}

HttpResponse plainAnswer(int status)
{
    HttpResponse response;
    response.status = status;
    response.setContent("refused\n", "text/plain; charset=utf-8");
    return response;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Limits limits) : m_limits(limits)
{
    WSADATA sockets{};
    if (WSAStartup(MAKEWORD(2, 2), &sockets) != 0)
        throw std::runtime_error("the page server has no sockets");
    m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listener == INVALID_SOCKET) {
        WSACleanup();
        throw std::runtime_error("the page server has no socket");
    }
    // No other program may bind the same address to take the page's connections.
    const BOOL exclusive = TRUE;
    ::setsockopt(m_listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    // Port 0: the system picks a free one, so a port another program holds is never in the way.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(m_listener);
        WSACleanup();
        throw std::runtime_error("the page server found no loopback port");
    }
    m_port = ntohs(address.sin_port);
    try {
        m_stop = std::make_unique<StopSignal>();
    } catch (const std::runtime_error&) {
        ::closesocket(m_listener);
        WSACleanup();
        throw;
    }
}

void LoopbackHttpServer::start(Handler handler)
{
    m_handler = std::move(handler);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (Connection& connection : m_connections) {
            connection.closing = true;
            ::shutdown(connection.socket, SD_BOTH);
        }
    }
    m_stop->raise();
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] {
        for (const Connection& connection : m_connections) {
            if (!connection.finished)
                return false;
        }
        return true;
    });
    lock.unlock();
    reapFinished();
    m_stop.reset();
    ::closesocket(m_listener);
    WSACleanup();
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;) {
        const bool incoming = readableBeforeStop(m_listener, *m_stop, -1);
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        if (!incoming)
            continue;
        const SOCKET socket = ::accept(m_listener, nullptr, nullptr);
        if (socket == INVALID_SOCKET)
            continue;
        reapFinished();
        admit(socket);
    }
}

void LoopbackHttpServer::admit(SOCKET socket)
{
    const BOOL on = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
        ::closesocket(socket);
        return;
    }
    size_t untrusted = 0;
    Connection* oldestUntrusted = nullptr;
    for (Connection& connection : m_connections) {
        if (connection.trusted || connection.closing)
            continue;
        ++untrusted;
        if (!oldestUntrusted)
            oldestUntrusted = &connection;
    }
    if (untrusted >= m_limits.untrustedConnections && oldestUntrusted) {
        // Its thread sees the connection end and finishes.
        oldestUntrusted->closing = true;
        ::shutdown(oldestUntrusted->socket, SD_BOTH);
    }
    Connection& connection = m_connections.emplace_back();
    connection.id = m_nextId++;
    connection.socket = socket;
    connection.thread = std::thread([this, &connection] {
        serve(connection);
        finish(connection);
    });
}

bool LoopbackHttpServer::receive(Connection& connection, std::string& buffer, size_t wanted, Clock::time_point deadline)
{
    HttpRequest ignored;
    for (;;) {
        if (wanted > 0 ? buffer.size() >= wanted
                       : parseRequestHead(buffer, ignored).outcome != RequestHeadParse::Outcome::incomplete)
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || toClose(connection))
            return false;
        const long long wait = std::min<long long>(left, connection.trusted ? INT_MAX : kEvictionCheckMs);
        if (!readableBeforeStop(connection.socket, *m_stop, static_cast<int>(wait)))
            continue;
        char chunk[16384];
        const int count = ::recv(connection.socket, chunk, sizeof chunk, 0);
        if (count <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(count));
    }
}

bool LoopbackHttpServer::trust(Connection& connection)
{
    std::lock_guard lock(m_mutex);
    if (connection.trusted)
        return true;
    size_t trusted = 0;
    for (const Connection& other : m_connections)
        trusted += other.trusted && !other.closing ? 1 : 0;
    if (trusted >= m_limits.trustedConnections)
        return false;
    connection.trusted = true;
    return true;
}

void LoopbackHttpServer::serve(Connection& connection)
{
    std::string buffer;
    auto deadline = Clock::now() + m_limits.untrustedPatience;
    for (;;) {
        if (!receive(connection, buffer, 0, deadline))
            return;
        HttpRequest request;
        const RequestHeadParse head = parseRequestHead(buffer, request);
        using Outcome = RequestHeadParse::Outcome;
        if (head.outcome != Outcome::complete) {
            const int status = head.outcome == Outcome::headTooLarge   ? 431
                               : head.outcome == Outcome::bodyTooLarge ? 413
                               : head.outcome == Outcome::unsupported  ? 501
                                                                       : 400;
            const HttpResponse refusal = plainAnswer(status);
            if (sendAll(connection.socket, responseHead(refusal, false) + refusal.body))
                closeGently(connection.socket);
            return;
        }
        if (!receive(connection, buffer, head.headLength + head.bodyLength, deadline))
            return;
        request.body = buffer.substr(head.headLength, head.bodyLength);
        buffer.erase(0, head.headLength + head.bodyLength);

        // Taken before the handler sees the request: an owner that closes its connections
        // from now on reaches this one, and one that closed them before refuses the request.
        setServing(connection, m_handler.owner ? m_handler.owner(request) : 0);
        const bool trusted = m_handler.trusted(request);
        HttpResponse response = trusted && !trust(connection) ? plainAnswer(503) : m_handler.respond(request, trusted);
        // An untrusted connection gets one answer; a refusal ends any connection.
        const bool keepAlive = request.keepAlive && connection.trusted && response.status < 400;
        if (!sendAll(connection.socket, responseHead(response, keepAlive) + response.body)) {
            if (response.ended)
                response.ended();
            return;
        }
        if (response.stream) {
            // A closed browser window is noticed at the next piece (a keep-alive at the latest),
            // not only once sending to it fails.
            while (std::optional<std::string> piece = response.stream()) {
                if (peerClosed(connection.socket) || !sendAll(connection.socket, *piece))
                    break;
            }
            if (response.ended)
                response.ended();
            return;
        }
        if (!keepAlive) {
            closeGently(connection.socket);
            return;
        }
        setServing(connection, 0);
        deadline = Clock::now() + m_limits.trustedPatience;
    }
}

bool LoopbackHttpServer::toClose(const Connection& connection)
{
    std::lock_guard lock(m_mutex);
    return connection.closing;
}

void LoopbackHttpServer::setServing(Connection& connection, uint64_t owner)
{
    std::lock_guard lock(m_mutex);
    connection.servingOwner = owner;
}

void LoopbackHttpServer::closeServing(uint64_t owner)
{
    std::lock_guard lock(m_mutex);
    for (Connection& connection : m_connections) {
        if (connection.servingOwner != owner || connection.closing)
            continue;
        // Its thread sees the connection end, or its blocked send fail, and finishes.
        connection.closing = true;
        ::shutdown(connection.socket, SD_BOTH);
    }
}

void LoopbackHttpServer::finish(Connection& connection)
{
    std::lock_guard lock(m_mutex);
    ::closesocket(connection.socket);
    connection.socket = INVALID_SOCKET;
    connection.closing = true;
    connection.finished = true;
    m_changed.notify_all();
}

void LoopbackHttpServer::reapFinished()
{
    std::list<Connection> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            auto next = std::next(it);
            if (it->finished)
                finished.splice(finished.end(), m_connections, it);
            it = next;
        }
    }
    for (Connection& connection : finished)
        connection.thread.join();
}

} // namespace browser
