#pragma once
// One dialog's pages served to a real browser over the loopback interface, at the dialog's own
// addresses on the program's one page server (DialogPageHost.h: 127.0.0.1, a port the system
// picks, shared by every dialog open at once). Below the dialog's prefix "/dialog/<number>":
//
//   /.bridge/enter/<key>/<folder>/<file>   the address handed to the browser: a single-use key
//                                          exchanged for the dialog's cookie, then the page
//   /<folder>/<file>                       a file of the page folder, read through `readFile`
//   /.appsync_icons/<file>                 a picture of the application icons' folder (".png",
//                                          ".jpg"), read through `readPicture`
//   /.bridge/external.js                   the page's external object (our script)
//   /.bridge/events                        the event stream that carries the program's page calls
//   /.bridge/call                          page script calls the external object (POST, JSON)
//   /.bridge/ack                           page script acknowledges a page call (POST, JSON)
//
// Every request must name the server's own Host and carry the dialog's cookie (RequestCheck.h),
// and its Origin where the browser sends one (the two POSTs must send it); the POSTs must also
// carry the live session's secret, which only the dialog's event stream hands out. The keys,
// the cookie and the session are the dialog's own: another dialog's open nothing here (but a
// page script of another dialog, of the same origin, gets this dialog's cookie sent by the
// browser: the pages are trusted not to reach across). Anything else is refused.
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
    // A picture of the application icons' folder by its decoded file name (checked by
    // RequestCheck::pictureFile); nullopt when there is none. Called on server threads.
    using PictureReader = std::function<std::optional<std::string>(const std::string& name)>;
    // Where the pages find the application icons: "../.appsync_icons/<file>" from a page of
    // the "html" folder.
    static constexpr const char* kIconRoute = ".appsync_icons";

    // How long page script waits for the dialog thread to answer one call of the external object.
    static constexpr std::chrono::milliseconds kCallPatience{30000};
    // How often an idle event stream sends a comment, so that a browser gone away is noticed.
    static constexpr std::chrono::milliseconds kKeepAlive{2000};

    // Serves the dialog from now on, starting the program's page server if none runs; throws
    // std::runtime_error when no loopback port can be had.
    PageServer(PageInbox& inbox, FileReader readFile, PictureReader readPicture = {});
    // Closes the inbox and stops serving the dialog; returns once no server thread uses it any
    // more (and once the server has stopped, when no other dialog is open).
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // "http://127.0.0.1:<port>/dialog/<number>/.bridge/enter/<key>/" followed by `relativePath`
    // ("html/index.html"), under a fresh single-use key.
    std::string entryAddress(const std::string& relativePath);
    // The path of a page file within the session: "/dialog/<number>/" followed by `relativePath`.
    std::string pagePath(const std::string& relativePath) const;
    int port() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace browser
