#include "LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace browser {
namespace {

using Clock = std::chrono::steady_clock;

// How long the reception leaves the listener alone when the system had no socket for a connection.
constexpr std::chrono::milliseconds kAcceptPause{100};
// What an answered connection may still send, and for how long, before it is closed: closing with
// unread bytes would reset the connection and could lose the answer.
constexpr size_t kMostDropped = 1u << 20;
constexpr std::chrono::milliseconds kDrainTime{200};
// What the reception reads of a connection at once.
constexpr size_t kReceptionChunk = 4096;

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
    m_reception = std::thread([this] { receptionLoop(); });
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
    if (m_reception.joinable())
        m_reception.join();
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

void LoopbackHttpServer::receptionLoop()
{
    std::vector<WSAPOLLFD> polled;
    for (;;) {
        const Clock::time_point before = Clock::now();
        const bool accepting = before >= m_acceptPause;
        polled.clear();
        polled.push_back({m_stop->waitable(), POLLRDNORM, 0});
        if (accepting)
            polled.push_back({m_listener, POLLRDNORM, 0});
        const size_t firstWaiting = polled.size();
        Clock::time_point wake = accepting ? Clock::time_point::max() : m_acceptPause;
        for (const Waiting& waiting : m_waiting) {
            polled.push_back({waiting.socket, POLLRDNORM, 0});
            wake = std::min(wake, waiting.deadline);
        }
        int timeoutMs = -1;
        if (wake != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - before).count();
            timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        if (WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), timeoutMs) < 0)
            continue;
        if (polled[0].revents != 0)
            break;
        const Clock::time_point now = Clock::now();
        // What waiting connections sent is read before another is accepted: a browser's request
        // that has come is handed on before any newcomer could take its place.
        size_t index = firstWaiting;
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++index) {
            const bool keep = (polled[index].revents == 0 || readWaiting(*it, now)) && now < it->deadline;
            if (keep) {
                ++it;
                continue;
            }
            if (it->socket != INVALID_SOCKET)
                ::closesocket(it->socket);
            it = m_waiting.erase(it);
        }
        reapFinished();
        if (accepting && polled[1].revents != 0)
            accept(now);
    }
    for (Waiting& waiting : m_waiting)
        ::closesocket(waiting.socket);
    m_waiting.clear();
}

void LoopbackHttpServer::accept(Clock::time_point now)
{
    const SOCKET socket = ::accept(m_listener, nullptr, nullptr);
    if (socket == INVALID_SOCKET) {
        // Out of sockets: a stranger gives way, or, with none to give, the listener rests a
        // while instead of waking this thread again at once.
        if (!m_waiting.empty()) {
            ::closesocket(m_waiting.front().socket);
            m_waiting.pop_front();
        } else {
            m_acceptPause = now + kAcceptPause;
        }
        return;
    }
    const BOOL on = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    if (m_waiting.size() >= m_limits.waitingConnections) {
        ::closesocket(m_waiting.front().socket);
        m_waiting.pop_front();
    }
    Waiting& waiting = m_waiting.emplace_back();
    waiting.socket = socket;
    waiting.deadline = now + m_limits.untrustedPatience;
}

bool LoopbackHttpServer::readWaiting(Waiting& waiting, Clock::time_point now)
{
    char chunk[kReceptionChunk];
    const int count = ::recv(waiting.socket, chunk, sizeof chunk, 0);
    if (count <= 0)
        return false;
    if (waiting.answered) {
        waiting.dropped += static_cast<size_t>(count);
        return waiting.dropped < kMostDropped;
    }
    waiting.received.append(chunk, static_cast<size_t>(count));
    // Only the new bytes are searched for the head's end, so a head that trickles in costs
    // no more than one that comes at once.
    const size_t from = waiting.searched >= 3 ? waiting.searched - 3 : 0;
    if (waiting.received.find("\r\n\r\n", from) == std::string::npos && waiting.received.size() <= kLargestRequestHead) {
        waiting.searched = waiting.received.size();
        return true;
    }
    HttpRequest request;
    const RequestHeadParse head = parseRequestHead(waiting.received, request);
    using Outcome = RequestHeadParse::Outcome;
    if (head.outcome != Outcome::complete) {
        answerWaiting(waiting,
                      plainAnswer(head.outcome == Outcome::headTooLarge   ? 431
                                  : head.outcome == Outcome::bodyTooLarge ? 413
                                  : head.outcome == Outcome::unsupported  ? 501
                                                                          : 400),
                      now);
        return true;
    }
    if (m_handler.trusted(request)) {
        if (handOn(waiting))
            return false;
        answerWaiting(waiting, plainAnswer(503), now);
        return true;
    }
    answerWaiting(waiting, m_handler.respond(request, false), now);
    return true;
}

void LoopbackHttpServer::answerWaiting(Waiting& waiting, const HttpResponse& response, Clock::time_point now)
{
    // A refusal of a few hundred bytes to a connection that was sent nothing before fits the
    // socket's buffer: the send does not wait for the peer.
    sendAll(waiting.socket, responseHead(response, false) + response.body);
    ::shutdown(waiting.socket, SD_SEND);
    waiting.answered = true;
    waiting.received.clear();
    waiting.received.shrink_to_fit();
    waiting.deadline = now + kDrainTime;
}

bool LoopbackHttpServer::handOn(Waiting& waiting)
{
    std::lock_guard lock(m_mutex);
    size_t trusted = 0;
    for (const Connection& connection : m_connections)
        trusted += connection.closing ? 0 : 1;
    if (m_stopping || trusted >= m_limits.trustedConnections)
        return false;
    Connection& connection = m_connections.emplace_back();
    connection.socket = std::exchange(waiting.socket, INVALID_SOCKET);
    connection.received = std::move(waiting.received);
    connection.thread = std::thread([this, &connection] {
        serve(connection);
        finish(connection);
    });
    return true;
}

bool LoopbackHttpServer::receive(Connection& connection, std::string& buffer, size_t wanted, Clock::time_point deadline)
{
    HttpRequest ignored;
    for (;;) {
        if (wanted > 0 ? buffer.size() >= wanted
                       : parseRequestHead(buffer, ignored).outcome != RequestHeadParse::Outcome::incomplete)
            return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        {
            std::lock_guard lock(m_mutex);
            if (connection.closing)
                return false;
        }
        if (!readableBeforeStop(connection.socket, *m_stop, static_cast<int>(std::min<long long>(left, INT_MAX))))
            continue;
        char chunk[16384];
        const int count = ::recv(connection.socket, chunk, sizeof chunk, 0);
        if (count <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(count));
    }
}

void LoopbackHttpServer::serve(Connection& connection)
{
    std::string buffer = std::move(connection.received);
    auto deadline = Clock::now() + m_limits.trustedPatience;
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
        // A later request on the connection may have lost the secret: it is refused.
        const bool trusted = m_handler.trusted(request);
        HttpResponse response = m_handler.respond(request, trusted);
        const bool keepAlive = request.keepAlive && trusted && response.status < 400;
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
