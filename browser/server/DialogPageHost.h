#pragma once
// The program's one loopback server, shared by every dialog whose page is open: each dialog is
// a site at an address of its own, "/dialog/<number>/...", with its own secrets (RequestCheck
// made for its number), and sees only the requests for its addresses, with that prefix taken
// off. A request for no open dialog's address is refused.
//
// The server starts with the first dialog and stops once the last one has gone: the program
// runs no server thread and holds no port while it shows no dialog, which is most of its life
// (it lives in the tray).
#include "HttpMessage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace browser {

class DialogPageHost {
public:
    // What one dialog does with the requests for its addresses. `path` is the request's path
    // below the dialog's prefix ("/html/index.html"); called on server threads.
    class Site {
    public:
        virtual ~Site() = default;
        // Whether the request shows the dialog's secret.
        virtual bool trusted(const HttpRequest& request, const std::string& path) = 0;
        virtual HttpResponse respond(const HttpRequest& request, const std::string& path, bool trusted) = 0;
    };

    // The running server, started when none runs; throws std::runtime_error when no loopback
    // port can be had. The server stops when the last holder lets go.
    static std::shared_ptr<DialogPageHost> acquire();
    ~DialogPageHost();
    DialogPageHost(const DialogPageHost&) = delete;
    DialogPageHost& operator=(const DialogPageHost&) = delete;

    // A number for a dialog, never given twice in the program's life, so that an address of a
    // dialog gone never reaches another.
    static uint64_t newDialogNumber();
    // "/dialog/<number>"
    static std::string prefixOf(uint64_t number);

    // `site` answers the requests for the addresses of `number` from now on.
    void add(uint64_t number, Site& site);
    // No request reaches the site any more once this returns: the connections serving it are
    // closed, and it waits for their threads to let go (a stream ends once its source is closed).
    void remove(uint64_t number);

    int port() const noexcept;

private:
    DialogPageHost();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace browser
