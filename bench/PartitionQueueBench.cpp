// The partition's window events on the main thread while its dispatcher is busy: the brand's
// partition of the program's product owns the session's partition, and a simulated program's
// window is dragged (move/size start, 100 location changes, end) while every record waits behind
// a dispatcher that handles nothing. Reports the time per event on the main thread, the queue's
// storage allocations once it had grown (`storage_allocations_after_growth`, 0 expected), and
// what reached the dragged window from the main thread (`window_calls_on_main`: messages it
// received and changes of its rectangle, 0 expected: all window work waits for the dispatcher).
#include <DPPlugin_TAVO.h>
#include <DPSync.h>
#include <PartitionMessageQueue.h>
#include <Product.h>
#include <SystemEventId.h>
#include <WinEventsHookArgs.h>

#include <sim/Desktop.h>
#include <sim/Machine.h>
#include <support/WaitUntil.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

constexpr int kMovesPerDrag = 100;

// Stands where the dispatcher will be: every record waits at a gate until let through.
class BusyDispatcher : public VMK::IPartitionMessageHandler {
public:
    void handlePartitionMessage(const VMK::PartitionMessage&) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void setOpen(bool open)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = open;
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

class DragDesk {
public:
    DragDesk()
        : root_(std::filesystem::temp_directory_path() / ("monovue-partition-bench-" + std::to_string(GetCurrentProcessId())))
    {
        sim::Machine::Options options;
        options.root = root_;
        sim::Machine::start(options);
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        partition_ = dynamic_cast<VMK::DPPlugin_TAVO*>(product_->getPlugin(VMK::kPartitionPluginId));
        if (partition_ == nullptr ||
            !test::waitUntil([this] { return partition_->getState() == VMK::kPluginRunning; }, 60000))
            throw std::runtime_error("the partition did not start");
        partition_->setEnabled(true);
        if (!test::waitUntil([] { return VMK::isPartitionOwner(); }, 60000))
            throw std::runtime_error("the partition has no owner");
        thread_.reset(VMK::VMKThread::create());
        VMK::PartitionMessageQueue::process().attachDispatcher(product_.get(), thread_.get(), &dispatcher_);
        sim::Desktop& desktop = sim::Machine::current().component<sim::Desktop>();
        sim::WindowDescription window;
        window.processId = desktop.startProcess(L"C:\\Program Files\\Editor\\editor.exe");
        window.className = L"EditorFrame";
        window.title = L"Notes";
        window.style = WS_OVERLAPPEDWINDOW;
        window.rect = {200, 200, 1000, 800};
        window.visible = true;
        window_ = desktop.createWindow(window);
    }
    ~DragDesk()
    {
        dispatcher_.setOpen(true);
        VMK::PartitionMessageQueue::process().detachDispatcher();
        thread_->stop(-1);
        product_->stop();
        product_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // One drag's events as the WinEvent hook hands them to the main thread.
    void drag()
    {
        VMK::WinEventsHookArgs args(reinterpret_cast<HWND>(static_cast<uintptr_t>(window_)), 0, 0, 0, 0);
        product_->fireSystemEvent(VMK::kMoveSizeStarted, &args);
        for (int move = 0; move < kMovesPerDrag; ++move)
            product_->fireSystemEvent(VMK::kWindowLocationChanged, &args);
        product_->fireSystemEvent(VMK::kMoveSizeEnded, &args);
    }
    // Lets the waiting records through and closes the gate again once they are all handled.
    void settle()
    {
        dispatcher_.setOpen(true);
        test::waitUntil([] { return VMK::PartitionMessageQueue::process().pending() == 0; }, 60000);
        dispatcher_.setOpen(false);
    }
    size_t windowCalls() const
    {
        const sim::Desktop& desktop = sim::Machine::current().component<sim::Desktop>();
        const auto window = desktop.window(window_);
        const bool moved = !window || !(window->rect == sim::Rect{200, 200, 1000, 800});
        return desktop.received(window_).size() + (moved ? 1 : 0);
    }

private:
    std::filesystem::path root_;
    std::unique_ptr<VMK::Product> product_;
    VMK::DPPlugin_TAVO* partition_ = nullptr;
    std::unique_ptr<VMK::VMKThread> thread_;
    BusyDispatcher dispatcher_;
    uint32_t window_ = 0;
};

void BM_WindowEventsWhileTheDispatcherIsBusy(benchmark::State& state)
{
    DragDesk desk;
    VMK::PartitionMessageQueue& queue = VMK::PartitionMessageQueue::process();
    // The queue grows to hold one drag, once.
    desk.drag();
    desk.settle();
    const size_t grown = queue.storageAllocations();
    for (auto _ : state) {
        desk.drag();
        state.PauseTiming();
        desk.settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kMovesPerDrag + 2));
    state.counters["storage_allocations_after_growth"] = static_cast<double>(queue.storageAllocations() - grown);
    state.counters["window_calls_on_main"] = static_cast<double>(desk.windowCalls());
}
BENCHMARK(BM_WindowEventsWhileTheDispatcherIsBusy)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace
