#include "PageServer.h"

#include "DialogPageHost.h"
#include "ExternalScript.h"
#include "RequestCheck.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace browser {
namespace {

const char* const kLoopback = "127.0.0.1";
const char* const kSessionHeader = "X-Monovue-Session";
const std::string kEntryPrefix = "/.bridge/enter/";
// A transparent picture of one pixel, as the pages' own icon.
const char* const kBlankIcon =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR4nGNgAAIAAAUAAXpeqz8AAAAASUVORK5CYII=";
// Tells a copy of the page that a newer one holds the session.
const char* const kSuperseded = "event: superseded\ndata: {}\n\n";

std::string contentTypeOf(const std::string& name)
{
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".png", "image/png"}, {".jpg", "image/jpeg"},
        {".svg", "image/svg+xml"},             {".json", "application/json"},
        {".ico", "image/x-icon"},
    };
    for (const auto& [extension, type] : kTypes) {
        const std::string suffix(extension);
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return type;
    }
    return "application/octet-stream";
}

std::optional<PageAck> ackOf(const std::string& body, uint64_t& sequence)
{
    const nlohmann::json ack = nlohmann::json::parse(body, nullptr, false);
    if (!ack.is_object() || !ack.contains("seq") || !ack["seq"].is_number_unsigned() || !ack.contains("outcome") ||
        !ack["outcome"].is_string())
        return std::nullopt;
    sequence = ack["seq"].get<uint64_t>();
    PageAck result;
    const std::string outcome = ack["outcome"].get<std::string>();
    if (outcome == "invoked")
        result.outcome = PageAck::Outcome::invoked;
    else if (outcome == "noFunction")
        result.outcome = PageAck::Outcome::noFunction;
    else
        return std::nullopt;
    if (ack.contains("code") && ack["code"].is_number_integer())
        result.code = ack["code"].get<int32_t>();
    if (ack.contains("result") && !ack["result"].is_null())
        result.result = ack["result"].dump();
    return result;
}

HttpResponse refusal(int status)
{
    HttpResponse response;
    response.status = status;
    response.setContent("refused\n", "text/plain; charset=utf-8");
    return response;
}

// An entry path: the key and the page file after it ("<key>/html/index.html").
struct Entry {
    std::string key;
    std::string page;
};

std::optional<Entry> entryOf(const std::string& path)
{
    if (path.compare(0, kEntryPrefix.size(), kEntryPrefix) != 0)
        return std::nullopt;
    const size_t slash = path.find('/', kEntryPrefix.size());
    if (slash == std::string::npos)
        return std::nullopt;
    Entry entry{path.substr(kEntryPrefix.size(), slash - kEntryPrefix.size()), path.substr(slash + 1)};
    if (!RequestCheck::pageFile(entry.page))
        return std::nullopt;
    return entry;
}

} // namespace

struct PageServer::Impl : DialogPageHost::Site {
    PageInbox& inbox;
    FileReader readFile;
    PictureReader readPicture;
    std::shared_ptr<DialogPageHost> host = DialogPageHost::acquire();
    const uint64_t number = DialogPageHost::newDialogNumber();
    const std::string prefix = DialogPageHost::prefixOf(number);
    RequestCheck check{host->port(), number};

    Impl(PageInbox& pageInbox, FileReader reader, PictureReader pictureReader)
        : inbox(pageInbox), readFile(std::move(reader)), readPicture(std::move(pictureReader))
    {
    }

    // Everything a browser must not do with the page: frames of other sites (a dialog's page is
    // shown over another's in a frame of the program's own), other sites' scripts, referrers.
    static void secureHeaders(HttpResponse& response)
    {
        response.setHeader("Cache-Control", "no-store");
        response.setHeader("X-Content-Type-Options", "nosniff");
        response.setHeader("Referrer-Policy", "no-referrer");
        response.setHeader("Content-Security-Policy",
                           "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
                           "frame-ancestors 'self'; form-action 'none'");
    }

    // The connection may be served as the page's: its Host is ours and it carries the page's
    // cookie or an entry key not yet used.
    bool trusted(const HttpRequest& request, const std::string& path) override
    {
        const std::string* host = request.header("Host");
        if (!host || !check.hostAllowed(*host))
            return false;
        if (check.cookieValid(request.header("Cookie")))
            return true;
        const std::optional<Entry> entry = entryOf(path);
        return entry && request.method == "GET" && check.entryKeyValid(entry->key);
    }

    HttpResponse respond(const HttpRequest& request, const std::string& path, bool isTrusted) override
    {
        HttpResponse response = isTrusted ? route(request, path) : refusal(403);
        secureHeaders(response);
        return response;
    }

    HttpResponse route(const HttpRequest& request, const std::string& path)
    {
        const bool changes = request.method != "GET";
        if (!check.originAllowed(request.header("Origin"), changes))
            return refusal(403);
        if (const std::optional<Entry> entry = entryOf(path))
            return enter(*entry);
        // Only the page itself, or an address the user typed, may load the page's parts.
        const std::string* fetchSite = request.header("Sec-Fetch-Site");
        if (fetchSite && *fetchSite != "same-origin" && *fetchSite != "none")
            return refusal(403);
        if (changes) {
            const std::string* session = request.header(kSessionHeader);
            if (!session || !inbox.isLiveSession(*session))
                return refusal(403);
        }
        const std::string relative = path.substr(1);
        if (request.method == "GET" && relative == ".bridge/external.js")
            return serveScript();
        if (request.method == "GET" && relative == ".bridge/events")
            return serveEvents(request.query);
        if (request.method == "POST" && relative == ".bridge/call")
            return serveCall(request);
        if (request.method == "POST" && relative == ".bridge/ack")
            return serveAck(request);
        if (request.method == "GET" && relative.rfind(std::string(kIconRoute) + "/", 0) == 0)
            return servePicture(relative);
        if (request.method == "GET")
            return serveFile(relative);
        return refusal(405);
    }

    // "/dialog/<number>/html/index.html"
    std::string pagePath(const std::string& relativePath) const { return prefix + "/" + relativePath; }

    // The key is used up; the browser gets the cookie and goes on to the page. The page is
    // loaded by a navigation of our own origin, so that the browser sends the cookie with it,
    // SameSite=Strict as it is.
    HttpResponse enter(const Entry& entry)
    {
        if (!check.redeemEntryKey(entry.key))
            return refusal(403);
        HttpResponse response;
        response.setHeader("Set-Cookie", check.setCookie());
        const std::string target = pagePath(entry.page);
        // The icon of its own keeps the browser from asking the server's root for one, which
        // belongs to no dialog and is refused.
        response.setContent("<!DOCTYPE html><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0; url=" +
                                target + "\"><link rel=\"icon\" href=\"" + kBlankIcon + "\"><title>Monovue</title><a href=\"" +
                                target + "\">Monovue</a>\n",
                            "text/html; charset=utf-8");
        return response;
    }

    HttpResponse serveFile(const std::string& relative)
    {
        const auto names = RequestCheck::pageFile(relative);
        if (!names)
            return refusal(403);
        std::optional<std::string> content = readFile(*names);
        if (!content)
            return refusal(404);
        HttpResponse response;
        response.setContent(std::move(*content), contentTypeOf(names->back()));
        return response;
    }

    HttpResponse servePicture(const std::string& relative)
    {
        const std::optional<std::string> name = RequestCheck::pictureFile(relative, kIconRoute);
        if (!name)
            return refusal(403);
        std::optional<std::string> content = readPicture ? readPicture(*name) : std::nullopt;
        if (!content)
            return refusal(404);
        HttpResponse response;
        response.setContent(std::move(*content), contentTypeOf(*name));
        return response;
    }

    // Our script, numbered for this copy of the page.
    HttpResponse serveScript()
    {
        std::string script = kExternalScript;
        const std::string mark = "@PAGE@";
        script.replace(script.find(mark), mark.size(), std::to_string(inbox.newPage()));
        HttpResponse response;
        response.setContent(std::move(script), "text/javascript; charset=utf-8");
        return response;
    }

    // "page=<number>"
    HttpResponse serveEvents(const std::string& query)
    {
        const std::string name = "page=";
        uint64_t page = 0;
        if (query.rfind(name, 0) == 0 && query.size() > name.size() && query.size() <= name.size() + 19 &&
            query.find_first_not_of("0123456789", name.size()) == std::string::npos)
            page = std::stoull(query.substr(name.size()));
        if (page == 0)
            return refusal(400);
        const std::optional<PageInbox::Session> session = inbox.openSession(page);
        HttpResponse response;
        response.setHeader("Content-Type", "text/event-stream");
        if (!session) {
            // A newer copy of the page holds the session: this one is told so, and stops.
            auto told = std::make_shared<bool>(false);
            response.stream = [told]() -> std::optional<std::string> {
                if (std::exchange(*told, true))
                    return std::nullopt;
                return std::string(kSuperseded);
            };
            return response;
        }
        auto hello = std::make_shared<std::optional<std::string>>(
            "event: session\ndata: " + nlohmann::json{{"session", session->id}}.dump() + "\n\n");
        auto told = std::make_shared<bool>(false);
        response.stream = [this, session = *session, hello, told]() -> std::optional<std::string> {
            if (*hello) {
                std::string first = std::move(**hello);
                hello->reset();
                return first;
            }
            const PageInbox::StreamEvent event = inbox.nextEvent(session, kKeepAlive);
            switch (event.kind) {
            case PageInbox::StreamEvent::Kind::call:
                return "event: call\ndata: " + event.text + "\n\n";
            case PageInbox::StreamEvent::Kind::keepAlive:
                return std::string(":\n\n");
            case PageInbox::StreamEvent::Kind::superseded:
                if (!std::exchange(*told, true))
                    return std::string(kSuperseded);
                break;
            case PageInbox::StreamEvent::Kind::end:
                break;
            }
            return std::nullopt;
        };
        response.ended = [this, generation = session->generation] { inbox.endSession(generation); };
        return response;
    }

    HttpResponse serveCall(const HttpRequest& request)
    {
        std::optional<std::string> reply = inbox.submitCall(request.body, kCallPatience);
        if (!reply)
            return refusal(503);
        HttpResponse response;
        response.setContent(std::move(*reply), "application/json");
        return response;
    }

    HttpResponse serveAck(const HttpRequest& request)
    {
        uint64_t sequence = 0;
        std::optional<PageAck> ack = ackOf(request.body, sequence);
        if (!ack)
            return refusal(400);
        if (!inbox.acknowledge(sequence, std::move(*ack)))
            return refusal(409);
        HttpResponse response;
        response.status = 204;
        return response;
    }
};

PageServer::PageServer(PageInbox& inbox, FileReader readFile, PictureReader readPicture)
    : m_impl(std::make_unique<Impl>(inbox, std::move(readFile), std::move(readPicture)))
{
    m_impl->host->add(m_impl->number, *m_impl);
}

PageServer::~PageServer()
{
    // The event streams end once the inbox is closed; then no server thread holds the dialog
    // any more, and the server stops if no other dialog is open.
    m_impl->inbox.close();
    m_impl->host->remove(m_impl->number);
    m_impl.reset();
}

std::string PageServer::entryAddress(const std::string& relativePath)
{
    return "http://" + std::string(kLoopback) + ":" + std::to_string(port()) + m_impl->prefix + kEntryPrefix +
           m_impl->check.mintEntryKey() + "/" + relativePath;
}

std::string PageServer::pagePath(const std::string& relativePath) const
{
    return m_impl->pagePath(relativePath);
}

int PageServer::port() const noexcept
{
    return m_impl->host->port();
}

} // namespace browser
