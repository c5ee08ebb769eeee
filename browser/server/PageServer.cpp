#include "PageServer.h"

#include "ExternalScript.h"
#include "RandomToken.h"
#include "RequestCheck.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <thread>

namespace browser {
namespace {

const char* const kLoopback = "127.0.0.1";
const char* const kSessionHeader = "X-Monovue-Session";
// Page script sends small texts; a page call's body never comes near this.
constexpr size_t kLargestRequest = 1 << 20;
// Beside the event stream and the two POSTs of a blocked page, the browser keeps a few
// connections open for the page's files.
constexpr size_t kServerThreads = 16;

std::string contentTypeOf(const std::string& name)
{
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".png", "image/png"},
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

} // namespace

struct PageServer::Impl {
    PageInbox& inbox;
    FileReader readFile;
    httplib::Server server;
    std::string token = randomToken();
    int port = -1;
    std::unique_ptr<RequestCheck> check;
    std::thread listener;

    Impl(PageInbox& pageInbox, FileReader reader) : inbox(pageInbox), readFile(std::move(reader)) {}

    static void refuse(httplib::Response& response, int status)
    {
        response.status = status;
        response.set_content("refused\n", "text/plain");
    }

    // Everything a browser must not do with the page: frames, other sites' scripts, referrers.
    static void secureHeaders(httplib::Response& response)
    {
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "no-referrer");
        response.set_header("Content-Security-Policy",
                            "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
                            "frame-ancestors 'none'; form-action 'none'");
    }

    httplib::Server::HandlerResponse screen(const httplib::Request& request, httplib::Response& response)
    {
        secureHeaders(response);
        const bool changes = request.method != "GET";
        const std::string* origin = request.has_header("Origin") ? &request.headers.find("Origin")->second : nullptr;
        const std::string fetchSite = request.get_header_value("Sec-Fetch-Site");
        if (!check->hostAllowed(request.get_header_value("Host")) || !check->originAllowed(origin, changes) ||
            (!fetchSite.empty() && fetchSite != "same-origin" && fetchSite != "none") ||
            !check->pathAfterToken(request.path)) {
            refuse(response, 403);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (changes && !inbox.isLiveSession(request.get_header_value(kSessionHeader))) {
            refuse(response, 403);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    void serveFile(const httplib::Request& request, httplib::Response& response)
    {
        const std::string relative = *check->pathAfterToken(request.path);
        const auto names = RequestCheck::pageFile(relative);
        if (!names) {
            refuse(response, 403);
            return;
        }
        std::optional<std::string> content = readFile(*names);
        if (!content) {
            refuse(response, 404);
            return;
        }
        response.set_content(std::move(*content), contentTypeOf(names->back()).c_str());
    }

    void serveEvents(httplib::Response& response)
    {
        const PageInbox::Session session = inbox.openSession();
        const std::string hello =
            "event: session\ndata: " + nlohmann::json{{"session", session.id}}.dump() + "\n\n";
        auto sentHello = std::make_shared<bool>(false);
        response.set_chunked_content_provider(
            "text/event-stream",
            [this, session, hello, sentHello](size_t, httplib::DataSink& sink) {
                if (!*sentHello) {
                    *sentHello = true;
                    return sink.write(hello.data(), hello.size());
                }
                const std::optional<std::string> event = inbox.nextEvent(session.generation, kKeepAlive);
                if (!event) {
                    sink.done();
                    return true;
                }
                const std::string text = event->empty() ? ":\n\n" : "event: call\ndata: " + *event + "\n\n";
                return sink.write(text.data(), text.size());
            },
            [this, session](bool) { inbox.endSession(session.generation); });
    }

    void serveCall(const httplib::Request& request, httplib::Response& response)
    {
        std::optional<std::string> reply = inbox.submitCall(request.body, kCallPatience);
        if (!reply) {
            refuse(response, 503);
            return;
        }
        response.set_content(*reply, "application/json");
    }

    void serveAck(const httplib::Request& request, httplib::Response& response)
    {
        uint64_t sequence = 0;
        std::optional<PageAck> ack = ackOf(request.body, sequence);
        if (!ack) {
            refuse(response, 400);
            return;
        }
        if (!inbox.acknowledge(sequence, std::move(*ack))) {
            refuse(response, 409);
            return;
        }
        response.status = 204;
    }

    void route(const httplib::Request& request, httplib::Response& response)
    {
        const std::string relative = *check->pathAfterToken(request.path);
        if (request.method == "GET" && relative == ".bridge/external.js")
            response.set_content(kExternalScript, "text/javascript; charset=utf-8");
        else if (request.method == "GET" && relative == ".bridge/events")
            serveEvents(response);
        else if (request.method == "POST" && relative == ".bridge/call")
            serveCall(request, response);
        else if (request.method == "POST" && relative == ".bridge/ack")
            serveAck(request, response);
        else if (request.method == "GET")
            serveFile(request, response);
        else
            refuse(response, 405);
    }
};

PageServer::PageServer(PageInbox& inbox, FileReader readFile)
    : m_impl(std::make_unique<Impl>(inbox, std::move(readFile)))
{
    Impl& impl = *m_impl;
    impl.server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    impl.server.set_payload_max_length(kLargestRequest);
    // Idle connections give their thread back soon, and stopping never waits long for them.
    impl.server.set_keep_alive_timeout(1);
    impl.port = impl.server.bind_to_any_port(kLoopback);
    if (impl.port <= 0)
        throw std::runtime_error("the page server found no loopback port");
    impl.check = std::make_unique<RequestCheck>(impl.token, impl.port);
    impl.server.set_pre_routing_handler(
        [&impl](const httplib::Request& request, httplib::Response& response) { return impl.screen(request, response); });
    auto route = [&impl](const httplib::Request& request, httplib::Response& response) { impl.route(request, response); };
    impl.server.Get(".*", route);
    impl.server.Post(".*", route);
    impl.listener = std::thread([&impl] { impl.server.listen_after_bind(); });
}

PageServer::~PageServer()
{
    m_impl->inbox.close();
    m_impl->server.stop();
    if (m_impl->listener.joinable())
        m_impl->listener.join();
}

std::string PageServer::address(const std::string& relativePath) const
{
    return "http://" + std::string(kLoopback) + ":" + std::to_string(m_impl->port) + "/" + m_impl->token + "/" +
           relativePath;
}

int PageServer::port() const noexcept
{
    return m_impl->port;
}

} // namespace browser
