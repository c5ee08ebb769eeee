#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace browser {
namespace {

using Clock = std::chrono::steady_clock;

bool sendAll(int socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// A refusal is sent before the rest of the request is read; closing with unread bytes would
// reset the connection and could lose the answer, so the rest is read and dropped first, briefly.
void closeGently(int socket)
{
    ::shutdown(socket, SHUT_WR);
    const auto deadline = Clock::now() + std::chrono::milliseconds(200);
    char chunk[16384];
    size_t dropped = 0;
    while (dropped < (1u << 20) && Clock::now() < deadline) {
        pollfd ready{socket, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        const ssize_t count = ::recv(socket, chunk, sizeof chunk, 0);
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
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        throw std::runtime_error("the page server has no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        ::close(m_listener);
        throw std::runtime_error("the page server found no loopback port");
    }
    m_port = ntohs(address.sin_port);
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
            ::shutdown(connection.socket, SHUT_RDWR);
        }
    }
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakePipe[1], &wake, 1);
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
    ::close(m_listener);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;) {
        pollfd ready[2] = {{m_listener, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0 && errno != EINTR)
            return;
        if (ready[1].revents)
            return;
        if (!(ready[0].revents & POLLIN))
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        reapFinished();
        admit(socket);
    }
}

void LoopbackHttpServer::admit(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
        ::close(socket);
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
        ::shutdown(oldestUntrusted->socket, SHUT_RDWR);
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
        if (left <= 0)
            return false;
        pollfd ready{connection.socket, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        char chunk[16384];
        const ssize_t count = ::recv(connection.socket, chunk, sizeof chunk, 0);
        if (count < 0 && errno == EINTR)
            continue;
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
            while (std::optional<std::string> piece = response.stream()) {
                if (!sendAll(connection.socket, *piece))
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
        deadline = Clock::now() + m_limits.trustedPatience;
    }
}

void LoopbackHttpServer::finish(Connection& connection)
{
    std::lock_guard lock(m_mutex);
    ::close(connection.socket);
    connection.socket = -1;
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
