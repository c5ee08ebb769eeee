#pragma once
// One timer of the product: a Win32 timer on the hidden main window and the job its WM_TIMER
// runs. Shared between the product's timer table and the callers' TimerTokens. A timer that
// another one replaced under its id no longer fires, and stopping it leaves the replacing timer
// alone.
#include "ITimerToken.h"
#include "IVMKJob.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace VMK {

class TimerTable;

class TimerJob : public ITimerToken, public std::enable_shared_from_this<TimerJob> {
public:
    // A timer that is not running; `drawnId` says the table drew its id.
    TimerJob(std::shared_ptr<IVMKJob> job, HWND window, UINT id, UINT intervalMs, bool repeat, bool drawnId,
             std::weak_ptr<TimerTable> table);

    // Sets the Win32 timer. A stopped timer whose drawn id went to another timer meanwhile
    // draws a new one; one whose given id went to another timer stays stopped.
    void start(int unused) override;
    // Kills the Win32 timer when this timer still holds its id, and frees the id.
    void stop() override;
    void restart(UINT intervalMs) override;
    int isRunning() override;
    UINT getId() override;

    const std::shared_ptr<IVMKJob>& job() const noexcept { return m_job; }
    HWND window() const noexcept { return m_window; }
    UINT intervalMs() const noexcept { return m_interval.load(); }
    bool repeats() const noexcept { return m_repeat; }
    bool idWasDrawn() const noexcept { return m_drawnId; }

private:
    friend class TimerTable;

    std::shared_ptr<IVMKJob> m_job;   // run on the main thread at every firing
    HWND m_window;                    // the hidden main window that receives WM_TIMER
    std::atomic<UINT> m_id;           // the Win32 timer id; changed by the table only
    std::atomic<UINT> m_interval;     // milliseconds
    bool m_repeat;                    // fires until stopped; else once
    std::atomic<int> m_running{0};    // 1 while the Win32 timer is set for this timer
    bool m_drawnId;                   // the id came from the table's drawing
    std::weak_ptr<TimerTable> m_table; // the product's table; gone with the product
};

} // namespace VMK
