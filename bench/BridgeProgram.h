#pragma once
// What the benchmarks of the loopback bridge share: the default machine with the program's
// product, the main dialog over its page shell run modally on a thread of its own as the
// program runs it, and a client that plays the page through Debian's cpp-httplib (it enters
// with the address's key, opens the event stream that hands out the session and acknowledges
// every call of a page function as the page's script does).
#include <BrowserPage.h>
#include <IPlugin.h>
#include <Product.h>
#include <ProductBuilders.h>
#include <maindialog/CTintwellDlg.h>
#include <maindialog/InstalledPages.h>
#include <support/WaitUntil.h>

#include <sim/Machine.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace bench {

// The main dialog, run modally on a thread of its own as the program runs it.
class DialogThread {
public:
    DialogThread()
    {
        std::promise<std::string> address;
        std::future<std::string> ready = address.get_future();
        thread_ = std::thread([this, &address] {
            const std::wstring folder = VMK::InstalledPageFolder();
            VMK::CTintwellDlg dialog(std::make_unique<browser::BrowserPage>(folder), nullptr,
                                     folder + L"\\html\\index.html");
            if (!dialog.create()) {
                address.set_value({});
                return;
            }
            window_ = dialog.hwnd();
            page_ = static_cast<browser::BrowserPage*>(dialog.view());
            address.set_value(page_.load()->entryAddress());
            dialog.doModal();
        });
        address_ = ready.get();
        if (address_.empty())
            throw std::runtime_error("the page's dialog did not start");
    }
    ~DialogThread()
    {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    // The first address; `freshAddress` hands out another one.
    const std::string& address() const { return address_; }
    std::string freshAddress() const { return page_.load()->entryAddress(); }

private:
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
    std::atomic<browser::BrowserPage*> page_{nullptr};
    std::string address_;
};

// The default machine in a root of its own, removed afterwards, with the product started.
class ScratchProgram {
public:
    ScratchProgram()
        : root_(std::filesystem::temp_directory_path() /
                ("monovue-bridge-bench-" + std::to_string(getpid()) + "-" + std::to_string(++made_)))
    {
        sim::Machine::Options options;
        options.root = root_;
        sim::Machine::start(options);
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr, VMK::productBuilders());
        product_->start();
        VMK::IPlugin* ddc = product_->getPlugin(VMK::kDdcPluginId);
        running_ = ddc && test::waitUntil([ddc] { return ddc->getState() == VMK::kPluginRunning; });
    }
    ~ScratchProgram()
    {
        product_->stop();
        product_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    bool running() const { return running_; }

private:
    // Each machine in a root of its own: one benchmark's program may still write to its root
    // as the next one's starts.
    static inline int made_ = 0;
    std::filesystem::path root_;
    std::unique_ptr<VMK::Product> product_;
    bool running_ = false;
};

// The page played by a plain client: `call` answers what the page's external object would, or
// nothing when the call did not come back.
class PageClient {
public:
    explicit PageClient(const std::string& address)
    {
        const size_t portStart = address.find(':', 5) + 1;
        const size_t pathStart = address.find('/', portStart);
        port_ = std::stoi(address.substr(portStart, pathStart - portStart));
        host_ = "127.0.0.1:" + std::to_string(port_);
        // "/dialog/<number>": the dialog's addresses on the program's page server.
        dialogPath_ = address.substr(pathStart, address.find("/.bridge/enter/") - pathStart);
        // The first load exchanges the address's key for the page's cookie; the script numbers the copy.
        std::string page;
        {
            httplib::Client client("127.0.0.1", port_);
            httplib::Result entered = client.Get(address.substr(pathStart).c_str(), httplib::Headers{{"Host", host_}});
            if (entered && entered->has_header("Set-Cookie")) {
                cookie_ = entered->get_header_value("Set-Cookie");
                cookie_ = cookie_.substr(0, cookie_.find(';'));
            }
            httplib::Result script =
                client.Get((dialogPath_ + "/.bridge/external.js").c_str(), httplib::Headers{{"Host", host_}, {"Cookie", cookie_}});
            const std::string mark = "const page = ";
            if (script && script->body.find(mark) != std::string::npos) {
                const size_t number = script->body.find(mark) + mark.size();
                page = script->body.substr(number, script->body.find(';', number) - number);
            }
        }
        std::promise<std::string> session;
        events_ = std::thread([this, page, &session] { followEvents(page, session); });
        secret_ = session.get_future().get();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        // As a browser does: one warm connection for the calls, each sent at once.
        client_->set_keep_alive(true);
        client_->set_tcp_nodelay(true);
    }
    ~PageClient()
    {
        // The stream ends at its next keep-alive.
        stop_ = true;
        events_.join();
    }
    bool connected() const { return !secret_.empty(); }

    // `method` of the external object ("getData", "setData", "call") with text arguments.
    std::optional<std::string> call(const std::string& method, const nlohmann::json& arguments)
    {
        const std::string body = nlohmann::json{{"method", method}, {"arguments", arguments}}.dump();
        httplib::Result result = client_->Post((dialogPath_ + "/.bridge/call").c_str(), headers(), body, "application/json");
        if (!result || result->status != 200)
            return std::nullopt;
        return result->body;
    }
    // Calls of page functions the stream brought and this client acknowledged.
    long acknowledged() const { return acknowledged_.load(); }

private:
    httplib::Headers headers() const { return headersWith(secret_); }
    httplib::Headers headersWith(const std::string& secret) const
    {
        return {{"Host", host_}, {"Origin", "http://" + host_}, {"Cookie", cookie_}, {"X-Monovue-Session", secret}};
    }

    // Reads the event stream: its first event hands out the session, each call is acknowledged.
    void followEvents(const std::string& page, std::promise<std::string>& session)
    {
        httplib::Client client("127.0.0.1", port_);
        httplib::Client acks("127.0.0.1", port_);
        acks.set_keep_alive(true);
        acks.set_tcp_nodelay(true);
        bool told = false;
        std::string secret;
        std::string received;
        client.Get((dialogPath_ + "/.bridge/events?page=" + page).c_str(), httplib::Headers{{"Host", host_}, {"Cookie", cookie_}},
                   [&](const char* data, size_t length) {
                       received.append(data, length);
                       for (size_t end = received.find("\n\n"); end != std::string::npos; end = received.find("\n\n")) {
                           const std::string event = received.substr(0, end);
                           received.erase(0, end + 2);
                           const size_t start = event.find("data: ");
                           if (start == std::string::npos)
                               continue;
                           const nlohmann::json data = nlohmann::json::parse(event.substr(start + 6), nullptr, false);
                           if (!told && data.contains("session")) {
                               told = true;
                               secret = data["session"].get<std::string>();
                               session.set_value(secret);
                           } else if (told && data.contains("seq")) {
                               const std::string ack = nlohmann::json{{"seq", data["seq"]}, {"outcome", "invoked"}}.dump();
                               acks.Post((dialogPath_ + "/.bridge/ack").c_str(), headersWith(secret), ack, "application/json");
                               ++acknowledged_;
                           }
                       }
                       return !stop_.load();
                   });
        if (!told)
            session.set_value({});
    }

    int port_ = 0;
    std::string host_;
    std::string dialogPath_;
    std::string cookie_;
    std::string secret_;
    std::unique_ptr<httplib::Client> client_;
    std::thread events_;
    std::atomic<bool> stop_{false};
    std::atomic<long> acknowledged_{0};
};

} // namespace bench
