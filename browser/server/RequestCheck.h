#pragma once
// The checks every request to a dialog's pages passes before anything is served: the
// Host and Origin a browser sends must name the server's own loopback address (so that a page
// of another site, or a name that resolves to 127.0.0.1, cannot reach it), a file path must stay
// inside the page folder, and the request must carry the page's secret.
//
// The secret: the address handed to the browser holds a single-use entry key; its first load
// exchanges it for a cookie (HttpOnly, SameSite=Strict) that every later request must carry. So
// an address seen in a process list or a history is worth nothing once the browser has used it,
// and page script never sees the cookie. Each dialog has its own keys and cookie, named for its
// number and scoped to its addresses, so one dialog's secret opens no other dialog's page.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

class RequestCheck {
public:
    // The checks of dialog `dialog` served on `port`.
    RequestCheck(int port, uint64_t dialog);

    // The Host header must be exactly "127.0.0.1:<port>".
    bool hostAllowed(std::string_view host) const;
    // An Origin header, where the browser sends one, must be "http://127.0.0.1:<port>";
    // requests that change something (`required`) must carry it.
    bool originAllowed(const std::string* origin, bool required) const;

    // A fresh entry key; the oldest unused one is forgotten when too many wait.
    std::string mintEntryKey();
    // Whether `key` is an entry key not yet used (compared in constant time).
    bool entryKeyValid(std::string_view key) const;
    // Uses the key up: true only for the first use of a valid key.
    bool redeemEntryKey(std::string_view key);
    // Whether a Cookie header carries the page's cookie.
    bool cookieValid(const std::string* cookieHeader) const;
    // The Set-Cookie value that hands the page's cookie to the browser.
    std::string setCookie() const;

    // A file of the page folder as the names of its folders and file: each name made of
    // letters, digits, '-', '_' and '.', not starting with a dot; nullopt for anything else
    // ("..", empty names, backslashes, encoded separators...).
    static std::optional<std::vector<std::string>> pageFile(std::string_view relativePath);
    // A picture of the application icons' folder: "<folder>/<file>" with `folder` as given, the
    // file name percent-decoded (names come from programs' own names: blanks, accents and dots
    // at the start are allowed) and ending in ".png" or ".jpg". nullopt for a second folder
    // level, an encoded or plain separator, a control character, a malformed escape, another
    // kind of file or a name Windows keeps for a device ("CON.png"). The caller still checks
    // that the name is one path component of its own rule.
    static std::optional<std::string> pictureFile(std::string_view relativePath, std::string_view folder);

    const std::string& origin() const noexcept { return m_origin; }

private:
    std::string m_host;       // "127.0.0.1:<port>"
    std::string m_origin;     // "http://127.0.0.1:<port>"
    std::string m_cookieName; // one per port and dialog: cookies of 127.0.0.1 are shared by every port
    std::string m_cookiePath; // the dialog's addresses: "/dialog/<number>/"
    std::string m_cookie;     // the page's secret
    mutable std::mutex m_mutex;
    std::deque<std::string> m_entryKeys; // unused, oldest first
};

// Whether `address` is one of a page server's own: "http://127.0.0.1:<port>/..." of letters,
// digits and . / : - _ only, so that handed to a browser's command line it is no more than that.
bool isPlainPageAddress(std::string_view address);

// Compares without leaking through timing where the two differ.
bool sameSecret(std::string_view left, std::string_view right);

} // namespace browser
