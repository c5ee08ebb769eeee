#pragma once
// A plain HTTP/1.1 client over one loopback connection, which writes exactly the bytes it is
// given: requests as a browser makes them, and as an attacker makes them (trickled, malformed,
// oversized).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test {

struct HttpAnswer {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;

    std::string header(const std::string& lowerCaseName) const
    {
        const auto found = headers.find(lowerCaseName);
        return found == headers.end() ? std::string() : found->second;
    }
};

// "GET /path HTTP/1.1" with the headers given, a Content-Length when there is a body.
std::string httpRequest(const std::string& method, const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body = {});

class LoopbackClient {
public:
    // Connects to 127.0.0.1:`port`; connected() tells whether it did.
    explicit LoopbackClient(int port);
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return m_socket >= 0; }
    bool send(std::string_view bytes);
    // The next answer: its head and a body of its Content-Length; for an answer without one
    // (a stream), the head and what arrived with it. nullopt when none came within `seconds`.
    std::optional<HttpAnswer> read(int seconds = 10);
    // More bytes of a stream: what arrives within `seconds`, up to and including `until`.
    std::string readUntil(const std::string& until, int seconds = 10);
    // Whether the server closed the connection within `seconds`.
    bool closedByServer(int seconds);

private:
    bool fill(int milliseconds);

    int m_socket = -1;
    std::string m_buffer;
};

} // namespace test
