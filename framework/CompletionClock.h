#pragma once
// When a job of one thread last completed. Shared by the thread and every operation it made,
// so that a stop can tell a thread that still makes progress from one that hangs.
#include <windows.h>

#include <atomic>

namespace VMK {

class CompletionClock {
public:
    // Called by the thread that ran the job, once the job's result is stored.
    void jobCompleted() noexcept;

    // True when a job completed after machine tick `since`; `last` receives its tick.
    bool completedAfter(DWORD since, DWORD& last) const noexcept;

private:
    std::atomic<DWORD> m_lastTick{0};    // tick count of the last completion
    std::atomic<bool> m_anyCompleted{false};
};

} // namespace VMK
