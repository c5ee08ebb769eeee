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
#include "BridgeProgram.h"

#include <HeadlessChromium.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

using bench::DialogThread;
using bench::ScratchProgram;

void BM_GetDataOldClient(benchmark::State& state)
{
    ScratchProgram program;
    if (!program.running()) {
        state.SkipWithError("the DDC/CI plug-in did not start");
        return;
    }
    DialogThread dialog;
    bench::PageClient page(dialog.address());
    for (auto _ : state) {
        const std::optional<std::string> reply = page.call("getData", {"ddc.vcp16"});
        if (!reply || reply->find("ddc.vcp16") == std::string::npos) {
            state.SkipWithError(("getData did not come back: " + reply.value_or("no answer")).c_str());
            break;
        }
    }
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
