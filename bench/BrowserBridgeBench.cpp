// The round trip of one getData through the loopback bridge: page script's synchronous request,
// answered on the dialog's thread from its message loop, for the DELL's brightness on the default
// machine. The client plays the page (its event stream holds the session), so that only the
// bridge and the program are measured, not a browser.
#include <IPlugin.h>
#include <MonitorPageDialog.h>
#include <Product.h>
#include <ProductBuilders.h>
#include <support/WaitUntil.h>

#include <sim/Machine.h>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

// The monitor page's dialog, run modally on a thread of its own as the program runs it.
class DialogThread {
public:
    DialogThread()
    {
        std::promise<std::string> address;
        std::future<std::string> ready = address.get_future();
        thread_ = std::thread([this, &address] {
            browser::MonitorPageDialog dialog(nullptr, browser::installedPageFolder());
            if (!dialog.create()) {
                address.set_value({});
                return;
            }
            window_ = dialog.hwnd();
            address.set_value(dialog.page().entryAddress());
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
    const std::string& address() const { return address_; }

private:
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
    std::string address_;
};

// The default machine in a root of its own, removed afterwards.
class ScratchMachine {
public:
    ScratchMachine()
        : root_(std::filesystem::temp_directory_path() / ("monovue-bridge-bench-" + std::to_string(GetCurrentProcessId())))
    {
        sim::Machine::Options options;
        options.root = root_;
        sim::Machine::start(options);
    }
    ~ScratchMachine()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::filesystem::path root_;
};

void BM_GetDataRoundTrip(benchmark::State& state)
{
    ScratchMachine machine;
    VMK::Product product(nullptr, nullptr, VMK::productBuilders());
    product.start();
    VMK::IPlugin* ddc = product.getPlugin(VMK::kDdcPluginId);
    if (!ddc || !test::waitUntil([ddc] { return ddc->getState() == VMK::kPluginRunning; })) {
        state.SkipWithError("the DDC/CI plug-in did not start");
        product.stop();
        return;
    }
    {
        DialogThread dialog;
        const std::string& address = dialog.address();
        const size_t portStart = address.find(':', 5) + 1;
        const size_t pathStart = address.find('/', portStart);
        const int port = std::stoi(address.substr(portStart, pathStart - portStart));
        const std::string host = "127.0.0.1:" + std::to_string(port);
        const std::string base = "/.bridge/";
        // The first load exchanges the address's key for the page's cookie.
        std::string cookie;
        {
            httplib::Client client("127.0.0.1", port);
            httplib::Result entered = client.Get(address.substr(pathStart).c_str(), httplib::Headers{{"Host", host}});
            if (entered && entered->has_header("Set-Cookie")) {
                cookie = entered->get_header_value("Set-Cookie");
                cookie = cookie.substr(0, cookie.find(';'));
            }
        }
        // The page's event stream: its first event hands out the session.
        std::promise<std::string> session;
        std::atomic<bool> stop{false};
        std::thread events([&] {
            httplib::Client client("127.0.0.1", port);
            bool told = false;
            std::string received;
            client.Get((base + "events").c_str(), httplib::Headers{{"Host", host}, {"Cookie", cookie}},
                       [&](const char* data, size_t length) {
                           received.append(data, length);
                           const size_t start = received.find("data: ");
                           const size_t end = received.find("\n\n");
                           if (!told && start != std::string::npos && end != std::string::npos) {
                               told = true;
                               session.set_value(nlohmann::json::parse(received.substr(start + 6, end - start - 6))
                                                     .at("session")
                                                     .get<std::string>());
                           }
                           return !stop.load();
                       });
            if (!told)
                session.set_value({});
        });
        const std::string secret = session.get_future().get();
        httplib::Client client("127.0.0.1", port);
        const httplib::Headers headers{
            {"Host", host}, {"Origin", "http://" + host}, {"Cookie", cookie}, {"X-Monovue-Session", secret}};
        const std::string body = R"({"method":"getData","arguments":["ddc.vcp16"]})";
        for (auto _ : state) {
            httplib::Result result = client.Post((base + "call").c_str(), headers, body, "application/json");
            if (!result || result->status != 200 || result->body.find("ddc.vcp16") == std::string::npos) {
                state.SkipWithError(("getData did not come back: " + (result ? std::to_string(result->status) + " " + result->body : std::string("no answer"))).c_str());
                break;
            }
        }
        // The stream ends at its next keep-alive.
        stop = true;
        events.join();
    }
    product.stop();
}
BENCHMARK(BM_GetDataRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
