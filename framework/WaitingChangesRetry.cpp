#include "WaitingChangesRetry.h"

#include "DebugPrint.h"
#include "IExecute.h"
#include "VMKJobBase.h"

#include <atomic>
#include <utility>

namespace VMK {

struct WaitingChangesRetry::Shared : std::enable_shared_from_this<WaitingChangesRetry::Shared> {
    std::mutex functionsLock; // guards the two below
    std::function<bool(std::shared_ptr<IVMKJob>)> post;
    std::function<void()> write;
    std::mutex callLock; // held while the write is called, so that end() waits for it
    std::atomic<bool> ended{false};
    std::atomic<bool> queued{false}; // a write is on the store's thread's queue

    std::function<void()> writer()
    {
        std::lock_guard guard(functionsLock);
        return write;
    }
    void callWrite()
    {
        std::lock_guard guard(callLock);
        if (ended.load())
            return;
        if (const std::function<void()> store = writer())
            store();
    }
    // On the main thread, at every interval.
    void fired();
};

namespace {

// Runs the fired shared state's step, on whichever thread it was handed to.
class RetryStepJob : public VMKJobBase {
public:
    RetryStepJob(std::shared_ptr<WaitingChangesRetry::Shared> shared, void (*step)(WaitingChangesRetry::Shared&),
                 void (*dropped)(WaitingChangesRetry::Shared&) = nullptr)
        : VMKJobBase(0), m_shared(std::move(shared)), m_step(step), m_dropped(dropped)
    {
    }
    WorkResult run(WorkOperation*) override
    {
        m_step(*m_shared);
        return WorkResult(WorkResult::kStatusDone);
    }
    void cancel() override
    {
        if (m_dropped)
            m_dropped(*m_shared);
    }

private:
    std::shared_ptr<WaitingChangesRetry::Shared> m_shared;
    void (*m_step)(WaitingChangesRetry::Shared&);
    void (*m_dropped)(WaitingChangesRetry::Shared&);
};

void writeQueued(WaitingChangesRetry::Shared& shared)
{
    shared.queued.store(false);
    shared.callWrite();
}

void queuedWriteDropped(WaitingChangesRetry::Shared& shared)
{
    shared.queued.store(false);
}

void timerFired(WaitingChangesRetry::Shared& shared)
{
    shared.fired();
}

} // namespace

void WaitingChangesRetry::Shared::fired()
{
    if (ended.load())
        return;
    std::function<bool(std::shared_ptr<IVMKJob>)> poster;
    {
        std::lock_guard guard(functionsLock);
        poster = post;
    }
    if (!poster) {
        callWrite();
        return;
    }
    // A store thread busy for longer than the interval finds one write queued, not a pile.
    if (queued.exchange(true))
        return;
    if (!poster(std::make_shared<RetryStepJob>(shared_from_this(), &writeQueued, &queuedWriteDropped)))
        queued.store(false);
}

WaitingChangesRetry::WaitingChangesRetry() : m_shared(std::make_shared<Shared>()) {}

WaitingChangesRetry::~WaitingChangesRetry()
{
    end();
}

void WaitingChangesRetry::setWriter(WaitingChangesWriter writer)
{
    {
        std::lock_guard guard(m_timerLock);
        m_dispatcher = std::move(writer.dispatcher);
    }
    std::lock_guard guard(m_shared->functionsLock);
    m_shared->post = std::move(writer.post);
    m_shared->write = std::move(writer.write);
}

void WaitingChangesRetry::arm()
{
    std::lock_guard guard(m_timerLock);
    if (m_timer.isRunning() == 1 || !m_dispatcher || m_shared->ended.load() || !m_shared->writer())
        return;
    IExecute* dispatcher = m_dispatcher();
    if (dispatcher == nullptr)
        return;
    // A new timer: a write queued under a product that has gone since never ran.
    m_shared->queued.store(false);
    std::shared_ptr<IVMKJob> job = std::make_shared<RetryStepJob>(m_shared, &timerFired);
    if (!dispatcher->startTimer(0, kIntervalMs, true, &job, &m_timer))
        DebugPrint(L"WaitingChanges: no timer tries the file again; the next change or the exit does\n");
}

void WaitingChangesRetry::disarm()
{
    std::lock_guard guard(m_timerLock);
    m_timer.stop();
}

void WaitingChangesRetry::end()
{
    disarm();
    m_shared->ended.store(true);
    // A write under way on another thread finishes before the store goes.
    std::lock_guard guard(m_shared->callLock);
}

} // namespace VMK
