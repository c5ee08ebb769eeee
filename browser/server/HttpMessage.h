#pragma once
// The HTTP/1.1 that the page server speaks: requests read from a browser on the loopback
// interface, with every size bounded, and the answers written back. No encodings of the body
// beyond a plain Content-Length are taken: page script never sends any.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace browser {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string path;  // the target without its query
    std::string query; // what follows '?', without it
    HttpHeaders headers;
    std::string body;
    bool keepAlive = true; // HTTP/1.1 without "Connection: close"

    // The first header of that name (compared without case); nullptr when there is none.
    const std::string* header(std::string_view name) const;
};

// The longest request line and headers a page sends are a few hundred bytes.
constexpr size_t kLargestRequestHead = 16 * 1024;
constexpr size_t kMostRequestHeaders = 64;
// Page script's calls carry a method name and a few short texts.
constexpr size_t kLargestRequestBody = 256 * 1024;

struct RequestHeadParse {
    enum class Outcome {
        incomplete, // the blank line that ends the head has not come yet
        complete,   // `request` holds the head; the body of `bodyLength` bytes follows `headLength`
        malformed,    // 400
        headTooLarge, // 431
        bodyTooLarge, // 413
        unsupported   // 501: a body in a transfer encoding
    };
    Outcome outcome = Outcome::incomplete;
    size_t headLength = 0;
    size_t bodyLength = 0;
};

// Reads the head of a request from the bytes received so far.
RequestHeadParse parseRequestHead(std::string_view received, HttpRequest& request);

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    // A stream (the event stream): after the head, each piece it gives is written at once, until
    // it gives nullopt or the browser goes away; then `ended` runs and the connection closes.
    std::function<std::optional<std::string>()> stream;
    std::function<void()> ended;

    void setHeader(std::string name, std::string value);
    void setContent(std::string content, std::string type);
};

// The status line and headers, ending with the blank line; Content-Length unless it streams.
std::string responseHead(const HttpResponse& response, bool keepAlive);

} // namespace browser
