#pragma once
// The product's timers by Win32 timer id, and the drawing of free ids. An id is held while its
// timer runs: a one-shot timer gives it back when it fires, any timer when it is stopped.
#include "MapLock.h"
#include "TimerJob.h"

#include <windows.h>

#include <map>
#include <memory>

namespace VMK {

class TimerTable : public std::enable_shared_from_this<TimerTable> {
public:
    // The range of drawn ids; the counter starts just below it.
    static constexpr UINT kCounterStart = 0x8000;
    static constexpr UINT kFirstDrawnId = 0x8001;
    static constexpr UINT kLastDrawnId = 0xEFFF;

    TimerTable() = default;
    // Kills the Win32 timers still set.
    ~TimerTable();
    TimerTable(const TimerTable&) = delete;
    TimerTable& operator=(const TimerTable&) = delete;

    // A new timer on `window` under `id` (0 draws a free one), started; it replaces the timer
    // that held the id, whose Win32 timer is set again for the new one. Null when every drawn
    // id is in use or when the Win32 timer could not be set.
    std::shared_ptr<TimerJob> add(HWND window, UINT id, UINT intervalMs, bool repeat, std::shared_ptr<IVMKJob> job);
    // The timer that fires under `id` at this WM_TIMER, or null; a one-shot timer is stopped
    // (and its id freed) before it is handed out.
    std::shared_ptr<TimerJob> fire(UINT id);
    // The timer now holding `id`, or null.
    std::shared_ptr<TimerJob> find(UINT id) const;

    // TimerJob's operations.
    bool set(TimerJob& timer);
    void kill(TimerJob& timer);
    bool reset(TimerJob& timer, UINT intervalMs);

private:
    // A free id from the counter, wrapping from 0xEFFF to 0x8001; 0 when none is free.
    UINT drawIdLocked();
    // Kills the Win32 timer of `timer` and frees its id when it holds it; under m_lock.
    void killLocked(TimerJob& timer);

    // Guards m_timers and m_counter; held around SetTimer and KillTimer so that the Win32 timer
    // of an id always belongs to the timer the table holds, never around a timer's job.
    mutable MapLock m_lock;
    std::map<UINT, std::shared_ptr<TimerJob>> m_timers; // the running timers by id
    UINT m_counter = kCounterStart;                      // the id drawn last
};

} // namespace VMK
