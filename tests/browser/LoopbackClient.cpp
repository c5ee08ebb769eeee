#include "LoopbackClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero: poll treats a negative timeout as waiting forever, so a deadline already past
// must become an immediate check instead.
int millisecondsUntil(Clock::time_point deadline)
{
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

} // namespace

std::string httpRequest(const std::string& method, const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body)
{
    std::string request = method + " " + path + " HTTP/1.1\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // A POST always gets a length, so an empty POST carries "Content-Length: 0".
    if (!body.empty() || method == "POST")
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

LoopbackClient::LoopbackClient(int port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A failed connect leaves m_socket at -1, so connected() reports false and no option is set.
    if (m_socket >= 0 && ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    const int on = 1;
    // Nagle's delay is turned off so each small write goes out at once, and a trickled request
    // reaches the server piece by piece as it was sent.
    if (m_socket >= 0)
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

LoopbackClient::~LoopbackClient()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool LoopbackClient::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a peer that has closed return an error here instead of raising
        // SIGPIPE.
        const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool LoopbackClient::fill(int milliseconds)
{
    pollfd ready{m_socket, POLLIN, 0};
    // A timeout, a poll error, or recv returning 0 at end of stream all give false, which callers
    // treat as "no more will come".
    if (::poll(&ready, 1, milliseconds) <= 0)
        return false;
    char chunk[16384];
    const ssize_t count = ::recv(m_socket, chunk, sizeof chunk, 0);
    if (count <= 0)
        return false;
    m_buffer.append(chunk, static_cast<size_t>(count));
    return true;
}

std::optional<HttpAnswer> LoopbackClient::read(int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    size_t end = 0;
    while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!fill(millisecondsUntil(deadline)))
            return std::nullopt;
    }
    HttpAnswer answer;
    const std::string head = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 4);
    const size_t lineEnd = head.find("\r\n");
    // The status is the three characters after "HTTP/1.1 ". For "HTTP/1.1 404 Not Found", that is
    // 404.
    answer.status = std::atoi(head.substr(9, 3).c_str());
    // Each field starts just after the CRLF at `start`; the loop ends when no CRLF follows. A
    // repeated header name keeps its last value.
    for (size_t start = lineEnd; start != std::string::npos && start < head.size();) {
        const size_t next = head.find("\r\n", start + 2);
        const std::string field = head.substr(start + 2, next == std::string::npos ? std::string::npos : next - start - 2);
        const size_t colon = field.find(':');
        if (colon != std::string::npos) {
            std::string name = field.substr(0, colon);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Spaces after the colon are skipped, so "Content-Length:  5" is stored as "5".
            answer.headers[name] = field.substr(field.find_first_not_of(' ', colon + 1));
        }
        start = next;
    }
    if (answer.headers.count("content-length")) {
        const size_t length = std::stoul(answer.headers["content-length"]);
        while (m_buffer.size() < length) {
            if (!fill(millisecondsUntil(deadline)))
                return std::nullopt;
        }
        answer.body = m_buffer.substr(0, length);
        m_buffer.erase(0, length);
    } else {
        // With no length, the body is only what has arrived so far.
        answer.body = std::move(m_buffer);
        m_buffer.clear();
    }
    return answer;
}

std::string LoopbackClient::readUntil(const std::string& until, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    size_t found = 0;
    while ((found = m_buffer.find(until)) == std::string::npos) {
        if (!fill(millisecondsUntil(deadline)))
            break;
    }
    // When `until` never came, everything buffered is returned and the buffer is emptied.
    const size_t end = found == std::string::npos ? m_buffer.size() : found + until.size();
    std::string text = m_buffer.substr(0, end);
    m_buffer.erase(0, end);
    return text;
}

bool LoopbackClient::closedByServer(int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        pollfd ready{m_socket, POLLIN, 0};
        if (::poll(&ready, 1, millisecondsUntil(deadline)) <= 0)
            return false;
        char chunk[4096];
        const ssize_t count = ::recv(m_socket, chunk, sizeof chunk, 0);
        // Incoming data is discarded and the wait goes on; only recv returning 0 or an error
        // counts as closed.
        if (count <= 0)
            return true;
    }
    return false;
}

} // namespace test
