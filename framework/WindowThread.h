#pragma once
// Runs jobs on the thread of an existing window by subclassing it: no thread of its own, one
// queue, one job per WM_APP + 3000 the window handles.
#include "IVMKThread.h"
#include "OperationQueue.h"
#include "SequenceCounter.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace VMK {

class WindowThread : public IVMKThread {
public:
    static constexpr UINT kRunJobMessage = WM_APP + 3000;
    static constexpr UINT kDetachMessage = WM_APP + 3002;

    // A WindowThread bound to `window` and attached to it when the window exists. Owned by the caller.
    static WindowThread* create(HWND window);

    explicit WindowThread(HWND window);
    // Detaches when still attached and cancels what is still queued (waiters wake). Destroy it
    // on the window's thread or once the window no longer runs its jobs.
    ~WindowThread() override;
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    // Throws std::bad_exception when detached: no window would ever run the job.
    WorkResult invoke(Delegate* delegate) override;
    // Modes 0 and 1 run at once on the window's thread; everything else is queued, whether or
    // not the window exists.
    void post(int mode, Delegate* delegate, std::shared_ptr<WorkOperation>* token) override;
    void postPriority(Delegate* delegate, std::shared_ptr<WorkOperation>* token) override;
    bool isCurrentThread() override;
    // Subclasses the window; false when it does not exist.
    bool start() override;
    // Detaches: the window procedure is put back on the window's own thread. The time-out is not used.
    void stop(int milliseconds) override;
    // The one queue is not cleared: its jobs belong to the window.
    void clearQueues() override;

    HWND window() const noexcept { return m_window; }

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Takes the next operation, dropping (cancelled) each one that the operation behind it replaces.
    std::shared_ptr<WorkOperation> dequeue();

    HWND m_window;                         // the window whose thread runs the jobs
    std::atomic<DWORD> m_threadId{0};      // the window's thread while attached, else 0
    std::atomic<UINT> m_attachment{0};     // the number of the last attachment, which its detach names
    SequenceCounter m_sequence;            // ids of this thread's operations
    OperationQueue m_queue;                // guarded by m_queueLock
    CRITICAL_SECTION m_queueLock;          // guards m_queue; never held across a job or a wait
};

} // namespace VMK
