// Calls through the loopback bridge of the Linux build's pages, on the default machine with the
// program's product, the main dialog over its page shell run modally on a thread of its own as
// the program runs it:
//
// - BM_GetDataOldClient: one getData of the DELL's brightness per iteration through Debian's
//   cpp-httplib as the client, which plays the page (its event stream holds the session). It
//   measures the bridge and the program, not a browser, and its client never meets the stall
//   of a response written in two pieces.
// - BM_ThroughChromium: the page itself in headless Chromium, as a person's browser runs it:
//   page script times getData (`getdata_median_ms`, `getdata_calls_per_s`), setData of the
//   brightness (`setdata_calls_per_s`, what a slider drag can deliver) and the time from a
//   setData until the program's update_Data with that value reaches the page
//   (`setdata_to_update_median_ms`). Skipped without Chromium.
#include <IPlugin.h>
#include <BrowserPage.h>
#include <maindialog/CTintwellDlg.h>
#include <maindialog/InstalledPages.h>
#include <Product.h>
#include <ProductBuilders.h>
#include <support/WaitUntil.h>

#include <HeadlessChromium.h>

#include <sim/Machine.h>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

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
        : root_(std::filesystem::temp_directory_path() / ("monovue-bridge-bench-" + std::to_string(GetCurrentProcessId())))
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
    std::filesystem::path root_;
    std::unique_ptr<VMK::Product> product_;
    bool running_ = false;
};

void BM_GetDataOldClient(benchmark::State& state)
{
    ScratchProgram program;
    if (!program.running()) {
        state.SkipWithError("the DDC/CI plug-in did not start");
        return;
    }
    DialogThread dialog;
    const std::string& address = dialog.address();
    const size_t portStart = address.find(':', 5) + 1;
    const size_t pathStart = address.find('/', portStart);
    const int port = std::stoi(address.substr(portStart, pathStart - portStart));
    const std::string host = "127.0.0.1:" + std::to_string(port);
    // "/dialog/<number>": the dialog's addresses on the program's page server.
    const std::string dialogPath = address.substr(pathStart, address.find("/.bridge/enter/") - pathStart);
    // The first load exchanges the address's key for the page's cookie; the script numbers the copy.
    std::string cookie;
    std::string page;
    {
        httplib::Client client("127.0.0.1", port);
        httplib::Result entered = client.Get(address.substr(pathStart).c_str(), httplib::Headers{{"Host", host}});
        if (entered && entered->has_header("Set-Cookie")) {
            cookie = entered->get_header_value("Set-Cookie");
            cookie = cookie.substr(0, cookie.find(';'));
        }
        httplib::Result script = client.Get((dialogPath + "/.bridge/external.js").c_str(), httplib::Headers{{"Host", host}, {"Cookie", cookie}});
        const std::string mark = "const page = ";
        if (script && script->body.find(mark) != std::string::npos) {
            const size_t number = script->body.find(mark) + mark.size();
            page = script->body.substr(number, script->body.find(';', number) - number);
        }
    }
    // The page's event stream: its first event hands out the session.
    std::promise<std::string> session;
    std::atomic<bool> stop{false};
    std::thread events([&] {
        httplib::Client client("127.0.0.1", port);
        bool told = false;
        std::string received;
        client.Get((dialogPath + "/.bridge/events?page=" + page).c_str(), httplib::Headers{{"Host", host}, {"Cookie", cookie}},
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
        httplib::Result result = client.Post((dialogPath + "/.bridge/call").c_str(), headers, body, "application/json");
        if (!result || result->status != 200 || result->body.find("ddc.vcp16") == std::string::npos) {
            state.SkipWithError(("getData did not come back: " +
                                 (result ? std::to_string(result->status) + " " + result->body : std::string("no answer")))
                                    .c_str());
            break;
        }
    }
    // The stream ends at its next keep-alive.
    stop = true;
    events.join();
}
BENCHMARK(BM_GetDataOldClient)->Unit(benchmark::kMicrosecond);

// The value below which `fraction` of the values lie; -1 for none.
double quantile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

double median(std::vector<double> values)
{
    return quantile(std::move(values), 0.5);
}

std::vector<double> numbers(const nlohmann::json& value)
{
    std::vector<double> out;
    if (value.is_array()) {
        for (const nlohmann::json& number : value)
            out.push_back(number.get<double>());
    }
    return out;
}

// Page script that runs in the page and answers with its timings.
const char* const kGetDataTimings = R"JS((() => {
  const times = [];
  for (let i = 0; i < 300; ++i) {
    const start = performance.now();
    window.external.getData("ddc.vcp16");
    times.push(performance.now() - start);
  }
  return times;
})())JS";

// Each setData waits for the program's notice of that value before the next; values alternate
// so that every one is a change.
const char* const kSetDataTimings = R"JS(new Promise((resolve) => {
  const calls = [];
  const notices = [];
  let wanted = -1;
  let started = 0;
  let next = null;
  const previous = window.update_Data;
  window.update_Data = (text) => {
    previous(text);
    const notice = JSON.parse(text);
    if (notice.name === "ddc.vcp16" && Number(notice.value) === wanted && next) {
      notices.push(performance.now() - started);
      const go = next;
      next = null;
      go();
    }
  };
  let round = 0;
  const step = () => {
    if (round === 60) {
      window.update_Data = previous;
      resolve({ calls: calls, notices: notices });
      return;
    }
    wanted = 40 + (round % 2) * 20 + (round % 7);
    ++round;
    next = () => setTimeout(step, 0);
    started = performance.now();
    window.external.setData("ddc.vcp16", String(wanted));
    calls.push(performance.now() - started);
    // A notice that never comes does not stop the run; it is left out.
    const missed = round;
    setTimeout(() => { if (round === missed && next) { const go = next; next = null; go(); } }, 2000);
  };
  step();
}))JS";

void BM_ThroughChromium(benchmark::State& state)
{
    const std::optional<std::string> binary = test::HeadlessChromium::find();
    if (!binary) {
        state.SkipWithError("no Chromium installed");
        return;
    }
    ScratchProgram program;
    if (!program.running()) {
        state.SkipWithError("the DDC/CI plug-in did not start");
        return;
    }
    DialogThread dialog;
    const std::filesystem::path profile =
        std::filesystem::temp_directory_path() / ("monovue-bench-chromium-" + std::to_string(getpid()));
    std::filesystem::create_directories(profile);
    {
        test::HeadlessChromium chromium(*binary, profile, nullptr);
        chromium.open(dialog.address());
        if (!chromium.waitFor("window.monovue && window.monovue.connected() && "
                              "document.getElementById('brightness-value').textContent === '75'")) {
            state.SkipWithError("the page did not connect");
        } else {
            for (auto _ : state) {
                const std::vector<double> gets = numbers(chromium.evaluate(kGetDataTimings));
                const nlohmann::json sets = chromium.command(
                    "Runtime.evaluate",
                    {{"expression", kSetDataTimings}, {"awaitPromise", true}, {"returnByValue", true}})["result"]["value"];
                const std::vector<double> calls = numbers(sets.value("calls", nlohmann::json()));
                const std::vector<double> notices = numbers(sets.value("notices", nlohmann::json()));
                const double getMedian = median(gets);
                const double setMedian = median(calls);
                state.counters["getdata_median_ms"] = getMedian;
                state.counters["getdata_fastest_ms"] = quantile(gets, 0);
                state.counters["getdata_calls_per_s"] = getMedian > 0 ? 1000.0 / getMedian : 0;
                state.counters["setdata_calls_per_s"] = setMedian > 0 ? 1000.0 / setMedian : 0;
                state.counters["setdata_to_update_median_ms"] = median(notices);
                state.counters["setdata_to_update_fastest_ms"] = quantile(notices, 0);
                state.counters["notices_seen"] = static_cast<double>(notices.size());
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(profile, ignored);
}
BENCHMARK(BM_ThroughChromium)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
