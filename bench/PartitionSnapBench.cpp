// A snap requested on the main thread, through the brand's partition of the program's product on
// the default machine at real clock speed: `snapWindow` sends a simulated program's window to
// one half of the DELL and then the other, and each snap is timed in machine time from the call
// until the window stands at its final rectangle on the simulated desktop. The reported time
// is that machine time; `slowest_snap_ms` is the longest, and `snaps_over_one_frame` counts
// those that took longer than one frame of a 60 Hz screen (16.7 ms, 0 expected).
#include <DPMsgDispatcher.h>
#include <DPPlugin_TAVO.h>
#include <Product.h>

#include <sim/Desktop.h>
#include <sim/Machine.h>
#include <support/EditorWindow.h>
#include <support/SnapNotices.h>
#include <support/WaitUntil.h>

#include <benchmark/benchmark.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

constexpr uint64_t kFrameUs = 16667;
// Far beyond a frame: a slower snap is reported, not cut short.
constexpr uint64_t kPatienceUs = 5'000'000;
constexpr int kDell = 1;
constexpr int kHalves = 1; // the layout of two side-by-side zones

class SnapDesk {
public:
    SnapDesk()
        : root_(std::filesystem::temp_directory_path() / ("monovue-snap-bench-" + std::to_string(GetCurrentProcessId())))
    {
        sim::Machine::Options options;
        options.root = root_;
        sim::Machine::start(options);
        // The program declares itself per-monitor aware at its start.
        SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE);
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        product_->addListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&notices_));
        partition_ = dynamic_cast<VMK::DPPlugin_TAVO*>(product_->getPlugin(VMK::kPartitionPluginId));
        if (partition_ == nullptr || !test::waitUntil([this] {
                return partition_->getState() == VMK::kPluginRunning && VMK::DPMsgDispatcher::process().exists();
            }, 60000))
            throw std::runtime_error("the partition's dispatcher did not start");
        window_ = test::openEditorWindow(desktop(), {100, 100, 500, 400});
        partition_->setLayout(kDell, kHalves);
        // Where each half puts the window, as its snap leaves it.
        for (int zone : {1, 2}) {
            snapAndSettle(zone);
            final_[zone - 1] = rect();
        }
        if (final_[0] == final_[1])
            throw std::runtime_error("both halves gave one rectangle");
    }
    ~SnapDesk()
    {
        product_->removeListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&notices_));
        product_->stop();
        product_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Machine microseconds from the request on this thread until the window stands at the
    // zone's final rectangle; the snap has finished (its notice sent) when this returns.
    uint64_t timedSnap(int zone)
    {
        const sim::Clock& clock = sim::Machine::current().clock();
        const int noticesBefore = notices_.count;
        const uint64_t start = clock.nowUs();
        partition_->snapWindow(kDell, zone, 0, hwnd(), 0);
        while (!(rect() == final_[zone - 1])) {
            if (clock.nowUs() - start > kPatienceUs)
                throw std::runtime_error("the window did not reach its zone");
            std::this_thread::yield();
        }
        const uint64_t placed = clock.nowUs() - start;
        if (!test::waitUntil([&] { return notices_.count > noticesBefore; }, 60000))
            throw std::runtime_error("the snap sent no notice");
        return placed;
    }

private:
    sim::Desktop& desktop() { return sim::Machine::current().component<sim::Desktop>(); }
    HWND hwnd() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window_)); }
    sim::Rect rect() { return desktop().window(window_)->rect; }
    void snapAndSettle(int zone)
    {
        const int noticesBefore = notices_.count;
        partition_->snapWindow(kDell, zone, 0, hwnd(), 0);
        if (!test::waitUntil([&] { return notices_.count > noticesBefore; }, 60000))
            throw std::runtime_error("the snap sent no notice");
    }

    std::filesystem::path root_;
    test::SnapNotices notices_;
    std::unique_ptr<VMK::Product> product_;
    VMK::DPPlugin_TAVO* partition_ = nullptr;
    uint32_t window_ = 0;
    std::array<sim::Rect, 2> final_{};
};

void BM_SnapFromTheMainThreadToTheWindowInPlace(benchmark::State& state)
{
    SnapDesk desk;
    uint64_t slowest = 0;
    int overOneFrame = 0;
    int zone = 1;
    for (auto _ : state) {
        const uint64_t took = desk.timedSnap(zone);
        state.SetIterationTime(static_cast<double>(took) / 1e6);
        slowest = std::max(slowest, took);
        overOneFrame += took > kFrameUs ? 1 : 0;
        zone = 3 - zone;
    }
    state.counters["slowest_snap_ms"] = static_cast<double>(slowest) / 1000.0;
    state.counters["snaps_over_one_frame"] = overOneFrame;
}
BENCHMARK(BM_SnapFromTheMainThreadToTheWindowInPlace)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

} // namespace
