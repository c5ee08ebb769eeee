#pragma once
// One dialog's pages served to a real browser over the loopback interface. It listens on
// 127.0.0.1 at a port the system picks, under a fresh secret token that begins every path:
//
//   /<token>/<folder>/<file>       a file of the page folder, read through `readFile`
//   /<token>/.bridge/external.js   the page's external object (our script)
//   /<token>/.bridge/events        the event stream that carries the program's page calls
//   /<token>/.bridge/call          page script calls the external object (POST, JSON)
//   /<token>/.bridge/ack           page script acknowledges a page call (POST, JSON)
//
// Every request must name the server's own Host, and its Origin where the browser sends one
// (the two POSTs must send it); the POSTs must also carry the live session's secret, which only
// the event stream hands out. Anything else is refused.
#include "PageInbox.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace browser {

class PageServer {
public:
    // A file of the page folder by the names of its folders and file (already checked: plain
    // names only); nullopt when there is no such file. Called on server threads.
    using FileReader = std::function<std::optional<std::string>(const std::vector<std::string>& names)>;

    // How long page script waits for the dialog thread to answer one call of the external object.
    static constexpr std::chrono::milliseconds kCallPatience{30000};
    // How often an idle event stream sends a comment, so that a browser gone away is noticed.
    static constexpr std::chrono::milliseconds kKeepAlive{2000};

    // Starts listening; throws std::runtime_error when no loopback port can be had.
    PageServer(PageInbox& inbox, FileReader readFile);
    // Closes the inbox and stops serving; returns once no server thread runs any more.
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // "http://127.0.0.1:<port>/<token>/" followed by `relativePath` ("html/monitor.html").
    std::string address(const std::string& relativePath) const;
    int port() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace browser
