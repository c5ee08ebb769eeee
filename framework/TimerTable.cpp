#include "TimerTable.h"

namespace VMK {

TimerTable::~TimerTable()
{
    for (auto& [id, timer] : m_timers) {
        KillTimer(timer->window(), id);
        timer->m_running.store(0);
    }
}

std::shared_ptr<TimerJob> TimerTable::add(HWND window, UINT id, UINT intervalMs, bool repeat,
                                          std::shared_ptr<IVMKJob> job)
{
    MapLock::Guard guard(m_lock);
    const bool drawn = id == 0;
    if (drawn) {
        id = drawIdLocked();
        if (id == 0) {
            return nullptr;
        }
    }
    auto timer = std::make_shared<TimerJob>(std::move(job), window, id, intervalMs, repeat, drawn, weak_from_this());
    auto held = m_timers.find(id);
    if (held != m_timers.end()) {
        // The replaced timer keeps its object but no longer fires; the Win32 timer of the id
        // is set again for the new one.
        KillTimer(held->second->window(), id);
        held->second->m_running.store(0);
        m_timers.erase(held);
    }
    if (!set(*timer)) {
        return nullptr;
    }
    return timer;
}

std::shared_ptr<TimerJob> TimerTable::fire(UINT id)
{
    MapLock::Guard guard(m_lock);
    auto held = m_timers.find(id);
    if (held == m_timers.end()) {
        return nullptr;
    }
    std::shared_ptr<TimerJob> timer = held->second;
    if (!timer->repeats()) {
        killLocked(*timer);
    }
    return timer;
}

std::shared_ptr<TimerJob> TimerTable::find(UINT id) const
{
    MapLock::Guard guard(m_lock);
    auto held = m_timers.find(id);
    return held == m_timers.end() ? nullptr : held->second;
}

bool TimerTable::set(TimerJob& timer)
{
    MapLock::Guard guard(m_lock);
    UINT id = timer.getId();
    auto held = m_timers.find(id);
    if (held != m_timers.end() && held->second.get() != &timer) {
        // The id went to another timer while this one was stopped.
        if (!timer.idWasDrawn()) {
            return false;
        }
        id = drawIdLocked();
        if (id == 0) {
            return false;
        }
        timer.m_id.store(id);
    }
    if (SetTimer(timer.window(), id, timer.intervalMs(), nullptr) == 0) {
        const DWORD error = GetLastError();
        m_timers.erase(id);
        timer.m_running.store(0);
        SetLastError(error);
        return false;
    }
    m_timers[id] = timer.shared_from_this();
    timer.m_running.store(1);
    return true;
}

void TimerTable::kill(TimerJob& timer)
{
    MapLock::Guard guard(m_lock);
    killLocked(timer);
}

bool TimerTable::reset(TimerJob& timer, UINT intervalMs)
{
    MapLock::Guard guard(m_lock);
    killLocked(timer);
    if (intervalMs != 0) {
        timer.m_interval.store(intervalMs);
    }
    return set(timer);
}

void TimerTable::killLocked(TimerJob& timer)
{
    const UINT id = timer.getId();
    auto held = m_timers.find(id);
    if (held != m_timers.end() && held->second.get() == &timer) {
        KillTimer(timer.window(), id);
        m_timers.erase(held);
    }
    timer.m_running.store(0);
}

UINT TimerTable::drawIdLocked()
{
    for (UINT tries = 0; tries <= kLastDrawnId - kFirstDrawnId; ++tries) {
        ++m_counter;
        if (m_counter < kFirstDrawnId || m_counter > kLastDrawnId) {
            m_counter = kFirstDrawnId;
        }
        if (m_timers.find(m_counter) == m_timers.end()) {
            return m_counter;
        }
    }
    return 0;
}

} // namespace VMK
