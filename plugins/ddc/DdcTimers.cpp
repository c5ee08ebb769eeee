/*
 * Keyed delayed actions wait in a map under lock_, and a single detached job drains it. run()
 * takes the earliest due entry and runs it outside lock_ but under actionLock_, or sleeps on wake_
 * until the next due tick. close() empties the map, wakes the thread, then takes actionLock_.
 */
#include "DdcTimers.h"

#include <DebugPrint.h>
#include <IExecute.h>
#include <VMKJobBase.h>

#include <algorithm>

namespace VMK {

namespace {

// The waiting thread's job.
class DdcTimersJob : public VMKJobBase {
public:
    explicit DdcTimersJob(std::shared_ptr<DdcTimers> timers) : VMKJobBase(0), m_timers(std::move(timers)) {}

    WorkResult run(WorkOperation*) override
    {
        m_timers->run();
        return WorkResult::of(true);
    }

private:
    std::shared_ptr<DdcTimers> m_timers;
};

} // namespace

// An auto-reset event: a wake set while no wait is pending stays signalled until the next
// WaitForSingleObject.
DdcTimers::DdcTimers(IExecute* executor) : executor_(executor), wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

DdcTimers::~DdcTimers()
{
    if (wake_ != nullptr)
        CloseHandle(wake_);
}

bool DdcTimers::schedule(uint64_t key, DWORD delayMs, std::function<void()> action)
{
    bool startThread = false;
    {
        MapLock::Guard guard(lock_);
        if (closed_ || executor_ == nullptr)
            return false;
        entries_[key] = Entry{GetTickCount64() + delayMs, std::move(action)};
        // waiting_ stays set until run() finds the map empty, so only the first schedule after an
        // idle spell starts a thread.
        startThread = !waiting_;
        waiting_ = true;
    }
    if (!startThread) {
        // The new action may fall due before the one the thread waits for.
        SetEvent(wake_);
        return true;
    }
    std::shared_ptr<IVMKJob> job = std::make_shared<DdcTimersJob>(shared_from_this());
    if (executor_->runDetached(&job))
        return true;
    DebugPrint(L"DdcPlugin: no thread waits for its delayed work\n");
    // The entry just added goes with all the others, since no thread would ever run them.
    MapLock::Guard guard(lock_);
    waiting_ = false;
    entries_.clear();
    return false;
}

void DdcTimers::close()
{
    {
        MapLock::Guard guard(lock_);
        closed_ = true;
        entries_.clear();
    }
    if (wake_ != nullptr)
        SetEvent(wake_);
    // An action under way ends before the plug-in it calls goes.
    MapLock::Guard running(actionLock_);
}

void DdcTimers::run()
{
    for (;;) {
        std::function<void()> due;
        DWORD waitMs = 0;
        {
            MapLock::Guard guard(lock_);
            if (closed_ || entries_.empty()) {
                waiting_ = false;
                return;
            }
            const ULONGLONG now = GetTickCount64();
            auto earliest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
                return a.second.dueTick < b.second.dueTick;
            });
            if (earliest->second.dueTick <= now) {
                due = std::move(earliest->second.action);
                entries_.erase(earliest);
            } else {
                // Clamped below INFINITE so a distant due tick cannot wrap the DWORD; 5000 ms left
                // means a 5000 ms wait.
                waitMs = static_cast<DWORD>(std::min<ULONGLONG>(earliest->second.dueTick - now, 0x7FFFFFFF));
            }
        }
        if (due) {
            MapLock::Guard running(actionLock_);
            bool closed = false;
            {
                MapLock::Guard guard(lock_);
                // Checked again under actionLock_, since close() may have run between taking the
                // action and now.
                closed = closed_;
            }
            if (!closed)
                due();
            continue;
        }
        WaitForSingleObject(wake_, waitMs);
    }
}

} // namespace VMK
