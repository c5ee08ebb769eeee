#include "DialogPageHost.h"

#include "LoopbackHttpServer.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace browser {
namespace {

const std::string kDialogRoot = "/dialog/";

// The server that runs, if one does, and the last dialog number given.
std::mutex g_hostMutex;
std::weak_ptr<DialogPageHost> g_host;
uint64_t g_lastDialogNumber = 0;

// "/dialog/<number>/<rest>": the number and "/<rest>"; nothing for any other path.
std::optional<std::pair<uint64_t, std::string>> dialogOf(const std::string& path)
{
    if (path.compare(0, kDialogRoot.size(), kDialogRoot) != 0)
        return std::nullopt;
    const size_t slash = path.find('/', kDialogRoot.size());
    const size_t digits = slash == std::string::npos ? 0 : slash - kDialogRoot.size();
    if (digits == 0 || digits > 19 || path[kDialogRoot.size()] == '0' ||
        path.find_first_not_of("0123456789", kDialogRoot.size()) != slash)
        return std::nullopt;
    return std::make_pair(std::stoull(path.substr(kDialogRoot.size(), digits)), path.substr(slash));
}

HttpResponse noSuchDialog()
{
    HttpResponse response;
    response.status = 403;
    response.setContent("refused\n", "text/plain; charset=utf-8");
    return response;
}

} // namespace

struct DialogPageHost::Impl {
    // A dialog's site and the server threads that use it now.
    struct Slot {
        Site* site;
        int users = 0;
    };
    // A server thread's use of a site, which `remove` waits out.
    class Use {
    public:
        Use(Impl& impl, std::shared_ptr<Slot> slot) : m_impl(impl), m_slot(std::move(slot)) {}
        ~Use()
        {
            std::lock_guard lock(m_impl.mutex);
            if (--m_slot->users == 0)
                m_impl.unused.notify_all();
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        Site& site() const { return *m_slot->site; }

    private:
        Impl& m_impl;
        std::shared_ptr<Slot> m_slot;
    };

    std::mutex mutex;
    std::condition_variable unused;
    std::map<uint64_t, std::shared_ptr<Slot>> slots;
    std::unique_ptr<LoopbackHttpServer> server = std::make_unique<LoopbackHttpServer>(LoopbackHttpServer::Limits{});

    // The site the request is for, held until the use goes; null when no open dialog has its address.
    std::unique_ptr<Use> use(uint64_t number)
    {
        std::lock_guard lock(mutex);
        const auto found = slots.find(number);
        if (found == slots.end())
            return nullptr;
        ++found->second->users;
        return std::make_unique<Use>(*this, found->second);
    }

    bool trusted(const HttpRequest& request)
    {
        const auto dialog = dialogOf(request.path);
        const std::unique_ptr<Use> held = dialog ? use(dialog->first) : nullptr;
        return held && held->site().trusted(request, dialog->second);
    }

    HttpResponse respond(const HttpRequest& request, bool trusted)
    {
        const auto dialog = dialogOf(request.path);
        std::shared_ptr<Use> held = dialog ? use(dialog->first) : nullptr;
        if (!held)
            return noSuchDialog();
        HttpResponse response = held->site().respond(request, dialog->second, trusted);
        // A stream serves its dialog until it ends: the dialog is held as long.
        if (response.stream)
            response.stream = [held, stream = std::move(response.stream)] { return stream(); };
        if (response.ended)
            response.ended = [held, ended = std::move(response.ended)] { ended(); };
        return response;
    }
};

DialogPageHost::DialogPageHost() : m_impl(std::make_unique<Impl>())
{
    Impl& impl = *m_impl;
    impl.server->start(LoopbackHttpServer::Handler{
        [&impl](const HttpRequest& request) { return impl.trusted(request); },
        [&impl](const HttpRequest& request, bool trusted) { return impl.respond(request, trusted); },
        [](const HttpRequest& request) {
            const auto dialog = dialogOf(request.path);
            return dialog ? dialog->first : 0;
        }});
}

// The server's threads use the sites' table: they end first.
DialogPageHost::~DialogPageHost()
{
    m_impl->server.reset();
}

std::shared_ptr<DialogPageHost> DialogPageHost::acquire()
{
    std::lock_guard lock(g_hostMutex);
    std::shared_ptr<DialogPageHost> host = g_host.lock();
    if (!host) {
        host.reset(new DialogPageHost());
        g_host = host;
    }
    return host;
}

uint64_t DialogPageHost::newDialogNumber()
{
    std::lock_guard lock(g_hostMutex);
    return ++g_lastDialogNumber;
}

std::string DialogPageHost::prefixOf(uint64_t number)
{
    return kDialogRoot + std::to_string(number);
}

void DialogPageHost::add(uint64_t number, Site& site)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->slots[number] = std::make_shared<Impl::Slot>(Impl::Slot{&site});
}

void DialogPageHost::remove(uint64_t number)
{
    std::unique_lock lock(m_impl->mutex);
    const auto found = m_impl->slots.find(number);
    if (found == m_impl->slots.end())
        return;
    const std::shared_ptr<Impl::Slot> slot = found->second;
    m_impl->slots.erase(found);
    lock.unlock();
    // A server thread blocked sending to a browser that stopped reading would hold the site
    // until the browser reads or goes away: its connection is closed instead.
    m_impl->server->closeServing(number);
    lock.lock();
    m_impl->unused.wait(lock, [&] { return slot->users == 0; });
}

int DialogPageHost::port() const noexcept
{
    return m_impl->server->port();
}

} // namespace browser
