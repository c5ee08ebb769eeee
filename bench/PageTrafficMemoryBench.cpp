// Memory under page traffic: the program's product and main dialog on the default machine, the
// page played by a plain client through the loopback bridge (as BrowserBridgeBench's old client,
// acknowledging the program's notices as the page's script does), making the calls a page makes
// while a person uses it: reads of the DELL's brightness, writes of it (each one a notice back),
// reads of the monitor back and cookie writes. After a warm-up the live heap and the resident
// size are sampled every 1,000 calls; their slopes over the run (`heap_kb_per_10k_calls`,
// `rss_kb_per_10k_calls`) tell whether anything accumulates: a bounded program's are near 0,
// whatever the host's speed. The run fails when the live heap grows by more than 16 KB per
// 10,000 calls.
//
// Each read-back once posted a read and a thread waiting for it, and the page asks faster than
// a monitor answers: 5,000 calls in, the program gained 6 threads and 60 KB resident every
// second (165 threads and 17.9 MB after 10 s, 896 and 26.0 MB after 130 s) and the run did not
// finish in 15 minutes. With the newest read-back replacing a queued one, 45,000 calls take
// about 45 s: the heap's slope is -6 to +12 KB per 10,000 calls, the resident size's +14 to
// +22 KB (15.8 to 16.0 MB), 20 threads throughout.
#include "BridgeProgram.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWarmUpCalls = 5000;
constexpr int kMeasuredCalls = 40000;
constexpr int kSampleEvery = 1000;
constexpr double kMostHeapGrowthKb = 16;

// Bytes in use by the heap now.
double liveHeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The least-squares slope of the samples, per sample.
double slope(const std::vector<double>& samples)
{
    const double count = static_cast<double>(samples.size());
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double x = static_cast<double>(i);
        sumX += x;
        sumY += samples[i];
        sumXY += x * samples[i];
        sumXX += x * x;
    }
    const double spread = count * sumXX - sumX * sumX;
    return spread > 0 ? (count * sumXY - sumX * sumY) / spread : 0;
}

// One call of a person's page traffic; false when it did not come back.
bool pageCall(bench::PageClient& page, int index)
{
    switch (index % 4) {
    case 0:
        return page.call("getData", {"ddc.vcp16"}).has_value();
    case 1:
        return page.call("setData", {"ddc.vcp16", std::to_string(40 + index % 20)}).has_value();
    case 2:
        return page.call("call", {"ddc.update", "16"}).has_value();
    default:
        return page.call("setData", {"shell.last_page", index % 8 == 3 ? "monitor" : "display"}).has_value();
    }
}

void pageTrafficMemory(benchmark::State& state)
{
    bench::ScratchProgram program;
    if (!program.running()) {
        state.SkipWithError("the DDC/CI plug-in did not start");
        return;
    }
    bench::DialogThread dialog;
    bench::PageClient page(dialog.address());
    if (!page.connected()) {
        state.SkipWithError("the page's session did not open");
        return;
    }
    for (auto _ : state) {
        int call = 0;
        for (; call < kWarmUpCalls; ++call) {
            if (!pageCall(page, call)) {
                state.SkipWithError("a page call did not come back");
                return;
            }
        }
        std::vector<double> heap{liveHeapBytes()};
        std::vector<double> resident{residentBytes()};
        for (; call < kWarmUpCalls + kMeasuredCalls; ++call) {
            if (!pageCall(page, call)) {
                state.SkipWithError("a page call did not come back");
                return;
            }
            if ((call + 1 - kWarmUpCalls) % kSampleEvery == 0) {
                heap.push_back(liveHeapBytes());
                resident.push_back(residentBytes());
            }
        }
        const double perTenThousand = 10000.0 / kSampleEvery / 1024.0;
        state.counters["heap_kb_per_10k_calls"] = slope(heap) * perTenThousand;
        state.counters["rss_kb_per_10k_calls"] = slope(resident) * perTenThousand;
        state.counters["heap_start_mb"] = heap.front() / (1024.0 * 1024.0);
        state.counters["heap_end_mb"] = heap.back() / (1024.0 * 1024.0);
        state.counters["rss_start_mb"] = resident.front() / (1024.0 * 1024.0);
        state.counters["rss_end_mb"] = resident.back() / (1024.0 * 1024.0);
        state.counters["notices_acknowledged"] = static_cast<double>(page.acknowledged());
        if (slope(heap) * perTenThousand > kMostHeapGrowthKb)
            state.SkipWithError("the live heap grows with the page's traffic");
    }
}
BENCHMARK(pageTrafficMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
