#include "WorkOperation.h"

#include "DebugPrint.h"
#include "IVMKThread.h"

#include <exception>

namespace VMK {

std::shared_ptr<WorkOperation> WorkOperation::create(int id, const Delegate& delegate, IVMKThread* owner,
                                                     std::shared_ptr<CompletionClock> completion, bool quit)
{
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!finished)
        return nullptr;
    return std::shared_ptr<WorkOperation>(
        new WorkOperation(id, delegate, owner, std::move(completion), quit, finished));
}

WorkOperation::WorkOperation(int id, const Delegate& delegate, IVMKThread* owner,
                             std::shared_ptr<CompletionClock> completion, bool quit, HANDLE finished)
    : m_id(id), m_delegate(delegate), m_owner(owner), m_completion(std::move(completion)), m_quit(quit),
      m_finished(finished)
{
    InitializeCriticalSection(&m_resultLock);
}

WorkOperation::~WorkOperation()
{
    CloseHandle(m_finished);
    DeleteCriticalSection(&m_resultLock);
}

WorkResult WorkOperation::wait(int milliseconds)
{
    if (m_id == 0 || !m_owner)
        return getResult();
    if (WaitForSingleObject(m_finished, 0) != WAIT_OBJECT_0 && m_owner->isCurrentThread())
        return getResult();
    const DWORD limit = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    if (WaitForSingleObject(m_finished, limit) == WAIT_OBJECT_0)
        return getResult();
    // Cancelled while running and still running at the time-out.
    if (m_state.load() == kStateCancelled)
        return WorkResult(WorkResult::kStatusCancelled);
    return WorkResult(WorkResult::kStatusTimedOut);
}

int WorkOperation::markCancelled()
{
    int state = m_state.load();
    while (state != kStateDone && state != kStateCancelled) {
        if (m_state.compare_exchange_weak(state, kStateCancelled))
            break;
    }
    return state;
}

void WorkOperation::cancel()
{
    // A queued job will never run, so its waiters need not wait for the thread to reach it.
    if (markCancelled() == kStateQueued)
        SetEvent(m_finished);
}

void WorkOperation::abandon()
{
    markCancelled();
    SetEvent(m_finished);
}

int WorkOperation::getId()
{
    return m_id;
}

WorkResult WorkOperation::getResult()
{
    EnterCriticalSection(&m_resultLock);
    WorkResult copy = m_result;
    LeaveCriticalSection(&m_resultLock);
    return copy;
}

void WorkOperation::storeResult(const WorkResult& result)
{
    EnterCriticalSection(&m_resultLock);
    m_result = result;
    LeaveCriticalSection(&m_resultLock);
}

int WorkOperation::getProgress()
{
    return m_progress.load();
}

void WorkOperation::setProgress(int progress)
{
    m_progress.store(progress);
}

int WorkOperation::getState()
{
    return m_state.load();
}

bool WorkOperation::isSameJob(const std::shared_ptr<WorkOperation>& next)
{
    IVMKJob* job = m_delegate.job();
    if (!job || !next)
        return false;
    return job->isSame(next->m_delegate.job());
}

WorkResult WorkOperation::execute()
{
    if (m_started.exchange(true))
        return getResult();
    int expected = kStateQueued;
    if (m_state.compare_exchange_strong(expected, kStateRunning)) {
        // A job that throws (memory for a huge picture, say) ends without a result: were the
        // exception let through, it would end the thread's routine, and the thread's later jobs,
        // its stop request among them, would never run while their waiters wait for good.
        try {
            storeResult(m_delegate.invoke(this));
        } catch (const std::exception&) {
            DebugPrint(L"VMK: job %d of a job thread ended by an exception; it leaves no result\n", m_id);
        }
        expected = kStateRunning;
        m_state.compare_exchange_strong(expected, kStateDone); // a cancel during the run keeps 4
        m_progress.store(100);
    } else if (expected == kStateCancelled) {
        if (IVMKJob* job = m_delegate.job())
            job->cancel();
    }
    if (m_completion)
        m_completion->jobCompleted();
    SetEvent(m_finished);
    return getResult();
}

} // namespace VMK
