#pragma once
// A worker thread of its own with a priority and a normal queue. Jobs run one after another;
// after every job the priority queue is looked at first again.
#include "CompletionClock.h"
#include "IVMKThread.h"
#include "OperationQueue.h"
#include "SequenceCounter.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace VMK {

class VMKThread : public IVMKThread {
public:
    using OperationQueue = VMK::OperationQueue;

    // A started thread, or null when no thread could be started. Owned by the caller.
    static VMKThread* create();

    VMKThread();
    // Cancels what is still queued (waiters wake) without running it. It does not stop the
    // thread: owners stop first.
    ~VMKThread() override;
    VMKThread(const VMKThread&) = delete;
    VMKThread& operator=(const VMKThread&) = delete;

    WorkResult invoke(Delegate* delegate) override;
    void post(int mode, Delegate* delegate, std::shared_ptr<WorkOperation>* token) override;
    void postPriority(Delegate* delegate, std::shared_ptr<WorkOperation>* token) override;
    bool isCurrentThread() override;
    bool start() override;
    // Lets the running job and the priority jobs queued before the request finish, then ends the
    // thread; jobs still queued are cancelled. -1 waits without limit; any other non-zero value
    // terminates the thread once 15 s pass in which none of its jobs completed; 0 terminates at once.
    void stop(int milliseconds) override;
    void clearQueues() override;

    virtual bool isRunning();
    // For a thread whose stop was cut off half-way (the stopping thread was terminated): true once
    // its routine returned, within `milliseconds`.
    bool waitUntilEnded(DWORD milliseconds);
    // Appends the operation to `queue` (one of this thread's) and wakes the thread; false for an
    // operation without id or owner, or once the thread has stopped.
    virtual bool enqueue(const std::shared_ptr<WorkOperation>& operation, OperationQueue& queue);

protected:
    // The longest a job thread sleeps, and the stop's patience with a thread that completes nothing.
    static constexpr DWORD kSliceMs = 15000;

    // Takes the front operation of `queue`, dropping (cancelled) each one that the operation
    // behind it replaces, and remembers it as the current operation.
    std::shared_ptr<WorkOperation> dequeue(OperationQueue& queue);
    // The created thread's routine.
    virtual void run();
    // Tells the routine that an operation was queued.
    virtual void wakeUp();
    // Takes the stored thread handle, so that no further post is accepted; null when the thread
    // does not run or a stop is already under way.
    HANDLE beginStop();
    // Terminates the thread unless it `ended`, then cancels what it will never run and marks it stopped.
    void finishStop(HANDLE thread, bool ended);

    std::atomic<HANDLE> m_thread{nullptr};  // null before start and once a stop was requested
    std::atomic<DWORD> m_threadId{0};       // 0 while not running
    SequenceCounter m_sequence;             // ids of this thread's operations
    std::shared_ptr<CompletionClock> m_completion; // when a job of this thread last completed
    OperationQueue m_priority;              // guarded by m_queueLock
    CRITICAL_SECTION m_queueLock;           // guards both queues, m_current and m_closed; never held across a wait
    OperationQueue m_normal;                // guarded by m_queueLock
    std::shared_ptr<WorkOperation> m_current; // the operation last taken from a queue
    HANDLE m_wake;                          // manual-reset: work was queued
    HANDLE m_ended;                         // manual-reset: the routine of the last start returned
    bool m_closed = false;                  // stopped: nothing more is queued

private:
    static unsigned __stdcall threadMain(void* self);
    // Waits for the thread to end: without limit for -1, else until a 15 s slice passes in
    // which no job of this thread completed. True when it ended.
    bool waitForEnd(HANDLE thread, int milliseconds);
    // Cancels every queued operation, the priority queue first; under m_queueLock.
    void cancelQueuedLocked();
};

} // namespace VMK
