#pragma once
// The queued form of one job: shared between the thread that runs it and the poster that
// waits for it. Each operation signals its own completion, so a waiter never misses the end
// of its job because another job of the same thread started in between.
#include "CompletionClock.h"
#include "Delegate.h"
#include "IWorkToken.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace VMK {

class IVMKThread;

class WorkOperation : public IWorkToken {
public:
    // An operation in state 1, or null when its completion event cannot be made.
    // `completion` (may be null) hears of every job of the owning thread that completes.
    static std::shared_ptr<WorkOperation> create(int id, const Delegate& delegate, IVMKThread* owner,
                                                 std::shared_ptr<CompletionClock> completion, bool quit = false);
    ~WorkOperation() override;
    WorkOperation(const WorkOperation&) = delete;
    WorkOperation& operator=(const WorkOperation&) = delete;

    // A finite time-out ends the wait no later than asked; -1 (any negative value) waits
    // without limit. On the owning thread itself an unfinished operation cannot finish while
    // its waiter blocks that thread, so the current result comes back at once.
    WorkResult wait(int milliseconds) override;
    // A finished operation stays finished; a queued one will not run its job; a running one
    // runs to its end and keeps its result, marked cancelled.
    void cancel() override;
    int getId() override;
    WorkResult getResult() override;
    int getProgress() override;
    void setProgress(int progress) override;
    int getState() override;

    // True when this operation's job may be dropped because `next`, queued behind it, replaces it.
    virtual bool isSameJob(const std::shared_ptr<WorkOperation>& next);
    // Runs the job (or its cancel hook when cancelled before it started) once; on the owning thread.
    // A job that throws a standard exception is done without a result.
    virtual WorkResult execute();

    // The thread that was running this operation was terminated: it will never finish, so it
    // counts as cancelled and its waiters are released.
    void abandon();
    IVMKThread* owner() const noexcept { return m_owner; }
    // True for the request with which a job thread asks its own routine to end.
    bool isQuitRequest() const noexcept { return m_quit; }

private:
    WorkOperation(int id, const Delegate& delegate, IVMKThread* owner, std::shared_ptr<CompletionClock> completion,
                  bool quit, HANDLE finished);
    // Marks the state cancelled unless it is done; returns the state it had.
    int markCancelled();
    void storeResult(const WorkResult& result);

    std::atomic<int> m_state{kStateQueued};       // 1 queued, 2 running, 3 done, 4 cancelled
    int m_id;                                     // sequence number from the owning thread
    Delegate m_delegate;                          // shares the job
    IVMKThread* m_owner;                          // not owned
    WorkResult m_result;                          // empty with status 0 until the job has run
    std::shared_ptr<CompletionClock> m_completion; // the owning thread's record of completed jobs
    bool m_quit;                                  // the thread's stop request
    std::atomic<int> m_progress{0};               // 0 to 100
    std::atomic<bool> m_started{false};           // execute() was entered once
    HANDLE m_finished;                            // manual-reset: set once the final state is reached
    CRITICAL_SECTION m_resultLock;                // guards m_result
};

} // namespace VMK
