/*
 * Arms a main-window timer through the dispatcher, with a job that holds its own reference to the
 * shared state; when that job runs, it calls back unless end() has run. Because the state outlives
 * this object, a timer firing after destruction finds it ended and calls nothing.
 */
#include "PresetRetryTimer.h"

#include <IExecute.h>
#include <VMKJobBase.h>

#include <mutex>
#include <utility>

namespace VMK {

struct PresetRetryTimer::Shared {
    std::mutex lock; // held while calling back, so that end() waits for a call under way
    std::function<void()> fired;
    bool ended = false;

    void fire()
    {
        // end() takes this same lock, so it cannot return while fired() is running.
        std::lock_guard<std::mutex> guard(lock);
        if (!ended && fired)
            fired();
    }
};

namespace {

class RetryTimerJob : public VMKJobBase {
public:
    explicit RetryTimerJob(std::shared_ptr<PresetRetryTimer::Shared> shared) : VMKJobBase(0), m_shared(std::move(shared))
    {
    }
    WorkResult run(WorkOperation*) override
    {
        m_shared->fire();
        return WorkResult(WorkResult::kStatusDone);
    }

private:
    std::shared_ptr<PresetRetryTimer::Shared> m_shared;
};

} // namespace

PresetRetryTimer::PresetRetryTimer(UINT timerId, UINT intervalMs, std::function<void()> fired)
    : m_shared(std::make_shared<Shared>()), m_timerId(timerId), m_intervalMs(intervalMs)
{
    m_shared->fired = std::move(fired);
}

PresetRetryTimer::~PresetRetryTimer()
{
    end();
}

bool PresetRetryTimer::arm(IExecute* dispatcher)
{
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        // Once the timer has ended, arming refuses, so no further job is queued.
        if (m_shared->ended)
            return false;
    }
    std::shared_ptr<IVMKJob> job = std::make_shared<RetryTimerJob>(m_shared);
    return dispatcher != nullptr && dispatcher->startTimer(m_timerId, m_intervalMs, false, &job, nullptr);
}

void PresetRetryTimer::end()
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->ended = true;
}

} // namespace VMK
