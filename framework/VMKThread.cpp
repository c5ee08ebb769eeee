/*
 * Runs a dedicated worker that takes operations from a priority and a normal queue under one lock.
 * A post wraps a delegate as an operation, and enqueue wakes the routine, which empties the
 * priority queue before each normal job. A stop takes the handle so that posts and the idle
 * routine see it, then queues a quit request. It waits in slices that each completed job renews,
 * and finishStop terminates a thread that did not end and cancels what is left.
 */
#include "VMKThread.h"

#include "ComApartment.h"
#include "EmptyJob.h"

#include <process.h>

#include <exception>

namespace VMK {

VMKThread* VMKThread::create()
{
    // A thread that failed to start is deleted here, so a non-null result has its routine started.
    auto* thread = new VMKThread();
    if (!thread->start()) {
        delete thread;
        return nullptr;
    }
    return thread;
}

VMKThread::VMKThread() : m_completion(std::make_shared<CompletionClock>())
{
    InitializeCriticalSection(&m_queueLock);
    m_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_wake || !m_ended)
        OutputDebugStringW(L"VMK: a job thread could not create its events\n");
}

VMKThread::~VMKThread()
{
    EnterCriticalSection(&m_queueLock);
    cancelQueuedLocked();
    LeaveCriticalSection(&m_queueLock);
    if (m_wake)
        CloseHandle(m_wake);
    if (m_ended)
        CloseHandle(m_ended);
    DeleteCriticalSection(&m_queueLock);
}

WorkResult VMKThread::invoke(Delegate* delegate)
{
    // On the worker itself the delegate runs inline, since waiting for a queued copy would block
    // the only thread that could run it.
    if (isCurrentThread())
        return delegate ? delegate->invoke(nullptr) : WorkResult();
    std::shared_ptr<WorkOperation> token;
    postPriority(delegate, &token);
    // No token means the post was refused, because the thread is not running or no operation was
    // created.
    if (!token)
        throw std::bad_exception();
    return token->wait(-1);
}

void VMKThread::post(int mode, Delegate* delegate, std::shared_ptr<WorkOperation>* token)
{
    if (!m_thread.load())
        return;
    auto operation = WorkOperation::create(m_sequence.next(), delegate ? *delegate : Delegate(), this, m_completion);
    if (!operation)
        return;
    // A priority post made on the worker runs at once rather than queueing behind the job that
    // posts it. The token is set only when the operation ran or was queued.
    if (mode == kPostPriority && isCurrentThread())
        operation->execute();
    else if (!enqueue(operation, mode == kPostPriority || mode == kPostPriorityQueued ? m_priority : m_normal))
        return;
    if (token)
        *token = operation;
}

void VMKThread::postPriority(Delegate* delegate, std::shared_ptr<WorkOperation>* token)
{
    post(kPostPriority, delegate, token);
}

bool VMKThread::isCurrentThread()
{
    return GetCurrentThreadId() == m_threadId.load();
}

bool VMKThread::isRunning()
{
    return m_threadId.load() != 0;
}

bool VMKThread::start()
{
    if (isRunning())
        return true;
    if (!m_wake || !m_ended)
        return false;
    // Markers of an earlier stop are cleared before the new thread exists, so its posts are
    // accepted and waitUntilEnded waits for it.
    ResetEvent(m_ended);
    EnterCriticalSection(&m_queueLock);
    m_closed = false;
    LeaveCriticalSection(&m_queueLock);
    // Suspended until handle and id are stored: the routine ends when it finds no handle.
    unsigned id = 0;
    auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, threadMain, this, CREATE_SUSPENDED, &id));
    if (!thread) {
        OutputDebugStringW(L"VMK: a job thread could not be created\n");
        return false;
    }
    m_thread.store(thread);
    m_threadId.store(id);
    if (ResumeThread(thread) == static_cast<DWORD>(-1)) {
        OutputDebugStringW(L"VMK: a job thread could not be resumed\n");
        // Cleared first so that the routine, should it run, sees a stop; finishStop then
        // terminates it and closes the handle.
        m_thread.store(nullptr);
        finishStop(thread, false);
        return false;
    }
    return true;
}

HANDLE VMKThread::beginStop()
{
    // The worker cannot wait for its own end, and the exchange lets only one of several stoppers
    // take the handle.
    if (!isRunning() || isCurrentThread())
        return nullptr;
    return m_thread.exchange(nullptr);
}

void VMKThread::stop(int milliseconds)
{
    HANDLE thread = beginStop();
    if (!thread)
        return;
    bool ended = false;
    if (milliseconds != 0) {
        // Queued as a priority job; run leaves its loop after it, so priority jobs already queued
        // still run, while finishStop cancels the normal ones.
        auto request = WorkOperation::create(m_sequence.next(), Delegate(std::make_shared<EmptyJob>(0)), this,
                                             m_completion, true);
        if (request)
            enqueue(request, m_priority);
        ended = waitForEnd(thread, milliseconds);
    }
    finishStop(thread, ended);
}

bool VMKThread::waitForEnd(HANDLE thread, int milliseconds)
{
    if (milliseconds == -1)
        return WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0;
    // Example: jobs complete at 10 s and 22 s. The first wait times out at 15 s, finds the 10 s
    // completion and waits until 25 s, then finds 22 s and waits until 37 s. A slice with no
    // completion gives up.
    DWORD sliceStart = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - sliceStart;
        const DWORD left = elapsed >= kSliceMs ? 0 : kSliceMs - elapsed;
        const DWORD result = WaitForSingleObject(thread, left);
        if (result != WAIT_TIMEOUT)
            return result == WAIT_OBJECT_0;
        // A job that completed within the slice shows the thread still works: a new slice
        // starts from that completion.
        DWORD lastCompletion = 0;
        if (!m_completion->completedAfter(sliceStart, lastCompletion))
            return false;
        sliceStart = lastCompletion;
    }
}

void VMKThread::finishStop(HANDLE thread, bool ended)
{
    if (!ended && !TerminateThread(thread, 0))
        OutputDebugStringW(L"VMK: a job thread that did not stop could not be terminated\n");
    EnterCriticalSection(&m_queueLock);
    // Closed before the queues are emptied, so no post slips in after them.
    m_closed = true;
    cancelQueuedLocked();
    // A job that was running when its thread was terminated will never finish.
    if (!ended && m_current)
        m_current->abandon();
    m_current.reset();
    LeaveCriticalSection(&m_queueLock);
    // Cleared only after the queues are closed, so a new start cannot run into this cleanup.
    m_threadId.store(0);
    CloseHandle(thread);
}

void VMKThread::clearQueues()
{
    EnterCriticalSection(&m_queueLock);
    cancelQueuedLocked();
    LeaveCriticalSection(&m_queueLock);
}

void VMKThread::cancelQueuedLocked()
{
    cancelAllOperations(m_priority);
    cancelAllOperations(m_normal);
}

bool VMKThread::enqueue(const std::shared_ptr<WorkOperation>& operation, OperationQueue& queue)
{
    if (!operation || operation->getId() == 0 || !operation->owner())
        return false;
    EnterCriticalSection(&m_queueLock);
    const bool accepted = !m_closed;
    if (accepted)
        queue.push_back(operation);
    LeaveCriticalSection(&m_queueLock);
    if (accepted)
        wakeUp();
    return accepted;
}

void VMKThread::wakeUp()
{
    ResetEvent(m_wake);
    SetEvent(m_wake);
}

std::shared_ptr<WorkOperation> VMKThread::dequeue(OperationQueue& queue)
{
    EnterCriticalSection(&m_queueLock);
    std::shared_ptr<WorkOperation> taken = takeNextOperation(queue);
    // Kept so that finishStop can abandon the job a terminated thread was running.
    if (taken)
        m_current = taken;
    LeaveCriticalSection(&m_queueLock);
    return taken;
}

unsigned __stdcall VMKThread::threadMain(void* self)
{
    auto* thread = static_cast<VMKThread*>(self);
    thread->run();
    // Not reached by a terminated thread: it ends at a wait inside the routine.
    SetEvent(thread->m_ended);
    return 0;
}

bool VMKThread::waitUntilEnded(DWORD milliseconds)
{
    return WaitForSingleObject(m_ended, milliseconds) == WAIT_OBJECT_0;
}

void VMKThread::run()
{
    ComApartment apartment;
    // A stop that gave up on a job terminates this thread, and its owner may then delete this
    // object while the job still returns: a terminated thread ends at its next wait, so one zero
    // wait after every job comes before the object is touched again.
    HANDLE checkpoint = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto runJob = [checkpoint](const std::shared_ptr<WorkOperation>& operation) {
        operation->execute();
        WaitForSingleObject(checkpoint, 0);
    };
    for (;;) {
        if (auto operation = dequeue(m_priority)) {
            runJob(operation);
            if (operation->isQuitRequest())
                break;
        } else if (auto normal = dequeue(m_normal)) {
            runJob(normal);
        } else if (!m_thread.load()) {
            m_threadId.store(0);
            break;
        } else {
            // The routine sleeps at most one slice, so a handle taken without a wake is still
            // noticed.
            WaitForSingleObject(m_wake, kSliceMs);
            ResetEvent(m_wake);
        }
    }
    if (checkpoint)
        CloseHandle(checkpoint);
}

} // namespace VMK
