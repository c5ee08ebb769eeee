#pragma once
// The checks every request to a dialog's page server passes before anything is served: the
// Host and Origin a browser sends must name the server's own loopback address (so that a page
// of another site, or a name that resolves to 127.0.0.1, cannot reach it), the path must begin
// with the dialog's secret token, and a file path must stay inside the page folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

class RequestCheck {
public:
    RequestCheck(std::string token, int port);

    // The Host header must be exactly "127.0.0.1:<port>".
    bool hostAllowed(std::string_view host) const;
    // An Origin header, where the browser sends one, must be "http://127.0.0.1:<port>";
    // requests that change something (`required`) must carry it.
    bool originAllowed(const std::string* origin, bool required) const;
    // The path without "/<token>/" in front; nullopt when the token is missing or wrong
    // (compared in constant time).
    std::optional<std::string> pathAfterToken(std::string_view path) const;

    // A file of the page folder as the names of its folders and file: each name made of
    // letters, digits, '-', '_' and '.', not starting with a dot; nullopt for anything else
    // ("..", empty names, backslashes, encoded separators...).
    static std::optional<std::vector<std::string>> pageFile(std::string_view relativePath);

    const std::string& origin() const noexcept { return m_origin; }

private:
    std::string m_token;  // the dialog's secret
    std::string m_host;   // "127.0.0.1:<port>"
    std::string m_origin; // "http://127.0.0.1:<port>"
};

// Compares without leaking through timing where the two differ.
bool sameSecret(std::string_view left, std::string_view right);

} // namespace browser
