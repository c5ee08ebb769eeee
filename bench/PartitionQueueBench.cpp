// The partition's window events on the main thread: the brand's partition of the program's
// product owns the session's partition, and a simulated program's window is dragged (move/size
// start, 100 location changes, end) with the pointer moving under it. Two runs: every record
// waits behind a dispatcher that handles nothing, and the program's own snapping dispatcher
// handles them as they come. Reports the time per event on the main thread (the calls that hand
// the events over, timed one by one), the queue's storage allocations once it had grown
// (`storage_allocations_after_growth`, 0 expected), and what reached the dragged window
// (`window_calls`: messages it received and changes of its rectangle, 0 expected: the main
// thread does no window work, and the dispatcher has none to do for a drag that drops nowhere).
#include <DPMsgDispatcher.h>
#include <DPPlugin_TAVO.h>
#include <DPSync.h>
#include <PartitionMessageQueue.h>
#include <Product.h>
#include <SystemEventId.h>
#include <WinEventsHookArgs.h>

#include <sim/Desktop.h>
#include <sim/Machine.h>
#include <sim/MousePointer.h>
#include <support/EditorWindow.h>
#include <support/WaitUntil.h>

#include <benchmark/benchmark.h>

#include <chrono>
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

enum class Behind { BusyDispatcher, SnappingDispatcher };

class DragDesk {
public:
    explicit DragDesk(Behind behind)
        : root_(std::filesystem::temp_directory_path() / ("monovue-partition-bench-" + std::to_string(GetCurrentProcessId()) +
                                                          "-" + std::to_string(static_cast<int>(behind))))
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
        VMK::DPMsgDispatcher& snapping = VMK::DPMsgDispatcher::process();
        if (!test::waitUntil([&] { return snapping.exists(); }, 60000))
            throw std::runtime_error("the snapping dispatcher did not start");
        if (behind == Behind::BusyDispatcher) {
            // The process has one dispatcher: the gate takes the snapping one's place.
            snapping.destroy();
            thread_.reset(VMK::VMKThread::create());
            if (!VMK::PartitionMessageQueue::process().attachDispatcher(product_.get(), thread_.get(), &dispatcher_))
                throw std::runtime_error("the gate could not take the dispatcher's place");
        }
        window_ = test::openEditorWindow(sim::Machine::current().component<sim::Desktop>(), {200, 200, 1000, 800});
    }
    ~DragDesk()
    {
        dispatcher_.setOpen(true);
        if (thread_) {
            VMK::PartitionMessageQueue::process().detachDispatcher();
            thread_->stop(-1);
        }
        product_->stop();
        product_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // One drag's events as the WinEvent hook hands them to the main thread, the pointer moving
    // along between them; the time the main thread spent handing them over.
    std::chrono::nanoseconds drag()
    {
        VMK::WinEventsHookArgs args(reinterpret_cast<HWND>(static_cast<uintptr_t>(window_)), 0, 0, 0, 0);
        std::chrono::nanoseconds spent{0};
        const auto fire = [&](int id) {
            const auto start = std::chrono::steady_clock::now();
            product_->fireSystemEvent(id, &args);
            spent += std::chrono::steady_clock::now() - start;
        };
        mouse().moveTo(kDragStart.x, kDragStart.y);
        fire(VMK::kMoveSizeStarted);
        for (int move = 1; move <= kMovesPerDrag; ++move) {
            mouse().moveTo(kDragStart.x + move, kDragStart.y + move);
            fire(VMK::kWindowLocationChanged);
        }
        fire(VMK::kMoveSizeEnded);
        return spent;
    }
    // Lets the waiting records through and closes the gate again once they are all handled. A
    // drag start handled only after the pointer's last move waits for the next one: the pointer
    // nudges it on.
    void settle()
    {
        dispatcher_.setOpen(true);
        int nudge = 0;
        test::waitUntil(
            [&] {
                mouse().moveTo(kDragStart.x, kDragStart.y + (++nudge % 2));
                return VMK::PartitionMessageQueue::process().pending() == 0 &&
                       VMK::DPMsgDispatcher::process().tracker().state() == VMK::DragTracker::kIdle;
            },
            60000);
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
    // Beside the window, so that the pointer's moves are no messages of the window's.
    static constexpr POINT kDragStart{1200, 900};

    sim::MousePointer& mouse() { return sim::Machine::current().component<sim::MousePointer>(); }

    std::filesystem::path root_;
    std::unique_ptr<VMK::Product> product_;
    VMK::DPPlugin_TAVO* partition_ = nullptr;
    std::unique_ptr<VMK::VMKThread> thread_;
    BusyDispatcher dispatcher_;
    uint32_t window_ = 0;
};

void measureDrags(benchmark::State& state, Behind behind)
{
    DragDesk desk(behind);
    VMK::PartitionMessageQueue& queue = VMK::PartitionMessageQueue::process();
    // The queue grows to hold one drag, once.
    desk.drag();
    desk.settle();
    const size_t grown = queue.storageAllocations();
    for (auto _ : state) {
        state.SetIterationTime(std::chrono::duration<double>(desk.drag()).count());
        desk.settle();
    }
    state.SetItemsProcessed(state.iterations() * (kMovesPerDrag + 2));
    state.counters["storage_allocations_after_growth"] = static_cast<double>(queue.storageAllocations() - grown);
    state.counters["window_calls"] = static_cast<double>(desk.windowCalls());
}

void BM_WindowEventsWhileTheDispatcherIsBusy(benchmark::State& state)
{
    measureDrags(state, Behind::BusyDispatcher);
}
BENCHMARK(BM_WindowEventsWhileTheDispatcherIsBusy)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(50);

void BM_WindowEventsBehindTheSnappingDispatcher(benchmark::State& state)
{
    measureDrags(state, Behind::SnappingDispatcher);
}
BENCHMARK(BM_WindowEventsBehindTheSnappingDispatcher)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(50);

} // namespace
