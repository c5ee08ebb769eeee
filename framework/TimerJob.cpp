#include "TimerJob.h"

#include "TimerTable.h"

namespace VMK {

TimerJob::TimerJob(std::shared_ptr<IVMKJob> job, HWND window, UINT id, UINT intervalMs, bool repeat, bool drawnId,
                   std::weak_ptr<TimerTable> table)
    : m_job(std::move(job)), m_window(window), m_id(id), m_interval(intervalMs), m_repeat(repeat),
      m_drawnId(drawnId), m_table(std::move(table))
{
}

void TimerJob::start(int)
{
    if (auto table = m_table.lock()) {
        table->set(*this);
    }
}

void TimerJob::stop()
{
    if (auto table = m_table.lock()) {
        table->kill(*this);
    } else {
        m_running.store(0);
    }
}

void TimerJob::restart(UINT intervalMs)
{
    if (auto table = m_table.lock()) {
        table->reset(*this, intervalMs);
    }
}

int TimerJob::isRunning()
{
    return m_running.load();
}

UINT TimerJob::getId()
{
    return m_id.load();
}

} // namespace VMK
