#include "Threads.h"

#include "Mutex.h"

#include <process.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace win32::kernel {
namespace {

// Unwinds a thread that ends itself (ExitThread) back to its start routine.
struct ThreadExit {
    DWORD code;
};

std::atomic<DWORD> g_nextThreadId{0x104};
// Threads with a record that have not finished, and those records. The list has a lock of its
// own, taken after lock() where both are held: records are made under lock() and without it.
std::atomic<int> g_liveThreads{0};

std::mutex& liveRecordsMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<std::weak_ptr<ThreadObject>>& liveRecords()
{
    static auto* records = new std::vector<std::weak_ptr<ThreadObject>>;
    return *records;
}

void countLive(const std::shared_ptr<ThreadObject>& thread)
{
    ++g_liveThreads;
    std::lock_guard guard(liveRecordsMutex());
    liveRecords().push_back(thread);
}

void uncountLive(const ThreadObject& thread)
{
    --g_liveThreads;
    std::lock_guard guard(liveRecordsMutex());
    std::erase_if(liveRecords(), [&](const std::weak_ptr<ThreadObject>& weak) {
        const auto record = weak.lock();
        return !record || record.get() == &thread;
    });
}

// Whether the host runs the thread or has it ready to run ("R"), or it waits for the disk ("D"),
// as the kernel's record of the task says; one that sleeps (on a host lock, a socket, a join)
// or is gone does not run.
bool hostThreadRuns(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // "tid (name) state ...": the name may itself hold parentheses.
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size())
        return false;
    const char state = line[nameEnd + 2];
    return state == 'R' || state == 'D';
}

struct StartGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool held = false;
};

StartGate& startGate()
{
    static auto* gate = new StartGate; // never destroyed: detached threads may still start at exit
    return *gate;
}

// The first step of a thread the platform starts: none while thread starts are held.
void passStartGate()
{
    StartGate& gate = startGate();
    std::unique_lock held(gate.mutex);
    gate.opened.wait(held, [&] { return !gate.held; });
}

// The calling host thread runs this record from now on.
void bindHostThread(ThreadObject& thread)
{
    thread.hostThread = gettid();
}

std::mutex& exitListenersMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<std::function<void(DWORD)>>& exitListeners()
{
    static auto* listeners = new std::vector<std::function<void(DWORD)>>;
    return *listeners;
}

void runExitListeners(DWORD threadId)
{
    std::vector<std::function<void(DWORD)>> listeners;
    {
        std::lock_guard guard(exitListenersMutex());
        listeners = exitListeners();
    }
    for (auto& listener : listeners)
        listener(threadId);
}

// Windows runs none of a terminated thread's code after TerminateThread returns, and callers
// free what that code used right after the call. A host thread cannot be stopped from outside:
// wait until it is inside one of the machine's waits, where it stops, or has returned. A thread
// that never waits (a loop of pure computation) is given up on after a while.
void waitUntilStopped(const ThreadObject& thread)
{
    constexpr auto kPatience = std::chrono::seconds(10);
    const auto giveUpAt = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        {
            std::lock_guard guard(lock());
            if (thread.kernelWaits > 0 || thread.returned)
                return;
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            std::fprintf(stderr, "platform: terminated thread %u reached no wait; it runs on\n", thread.id());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// With lock() held: the thread has ended, by its own return or by termination.
void finishLocked(ThreadObject& thread, DWORD exitCode)
{
    if (thread.finished)
        return;
    thread.finished = true;
    uncountLive(thread);
    thread.exitCode = exitCode;
    for (auto& weak : thread.ownedMutexes) {
        if (auto mutex = weak.lock())
            mutex->abandonBy(thread.id());
    }
    thread.ownedMutexes.clear();
    notifyAll();
}

// The C library destroys a thread's thread-local objects before anything else of its exit; for
// the main thread that is before the process's exit handlers and static destructors, which on
// Windows still run on a live thread. Both flags are trivially destructible, so they outlive
// the thread-local record.
enum class RecordState : unsigned char { Live, Gone, MainThreadKept };
thread_local RecordState t_recordState = RecordState::Live;
// The main thread's record once its thread-local one is gone; never freed, as the process ends.
std::shared_ptr<ThreadObject>* g_keptMainThread = nullptr;

// Ends the calling thread's record when the host thread exits, however it was started.
struct CurrentThread {
    std::shared_ptr<ThreadObject> object;

    ~CurrentThread()
    {
        if (!object) {
            t_recordState = RecordState::Gone;
            return;
        }
        bool endsItself;
        {
            std::lock_guard guard(lock());
            endsItself = !object->ending; // else the terminating thread ends it
            object->ending = true;
            object->returned = true;
        }
        // As on Windows, the thread's windows, hooks and hotkeys are gone before its handle is
        // signalled: whoever waited for the thread finds none of them.
        if (endsItself) {
            runExitListeners(object->id());
            std::lock_guard guard(lock());
            finishLocked(*object, object->exitCode == STILL_ACTIVE ? 0 : object->exitCode);
        }
        // The exit handlers that follow still ask who they run on.
        if (gettid() == getpid()) {
            g_keptMainThread = new std::shared_ptr<ThreadObject>(std::move(object));
            t_recordState = RecordState::MainThreadKept;
        } else {
            t_recordState = RecordState::Gone;
        }
    }
};

thread_local CurrentThread t_current;

// The record of a thread about to start, counted from here: a thread that has not run yet must
// hold stepped time too. So must the caller, which runs on while the new thread starts: it is
// counted as well, as this may be its first call of the machine.
std::shared_ptr<ThreadObject> newCountedThread(bool resumed)
{
    currentThreadObject();
    auto object = std::make_shared<ThreadObject>(g_nextThreadId.fetch_add(4));
    object->resumed = resumed;
    countLive(object);
    return object;
}

struct StartArguments {
    std::shared_ptr<ThreadObject> object;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

void threadMain(StartArguments arguments)
{
    passStartGate();
    t_current.object = arguments.object;
    bindHostThread(*arguments.object);
    {
        std::unique_lock held(lock());
        waitUntil(held, kNever, [&] { return arguments.object->resumed; });
    }
    DWORD exitCode;
    try {
        exitCode = arguments.start(arguments.parameter);
    } catch (const ThreadExit& exit) {
        exitCode = exit.code;
    }
    std::lock_guard guard(lock());
    if (!arguments.object->terminated)
        arguments.object->exitCode = exitCode;
}

} // namespace

std::shared_ptr<ThreadObject> currentThreadObject()
{
    if (t_recordState == RecordState::MainThreadKept)
        return *g_keptMainThread;
    // Another thread-local object's destructor, after the record went: a passing identity.
    if (t_recordState == RecordState::Gone)
        return std::make_shared<ThreadObject>(g_nextThreadId.fetch_add(4));
    if (!t_current.object) {
        t_current.object = std::make_shared<ThreadObject>(g_nextThreadId.fetch_add(4));
        bindHostThread(*t_current.object);
        countLive(t_current.object);
    }
    return t_current.object;
}

void startMachineThread(std::function<void()> routine)
{
    auto object = newCountedThread(true);
    std::thread([object, routine = std::move(routine)] {
        passStartGate();
        t_current.object = object;
        bindHostThread(*object);
        routine();
    }).detach();
}

int liveThreadCount()
{
    return g_liveThreads;
}

bool anyThreadRunsOutsideWaits()
{
    {
        std::lock_guard guard(liveRecordsMutex());
        for (const auto& weak : liveRecords()) {
            const auto thread = weak.lock();
            if (!thread || thread->finished || thread->kernelWaits > 0)
                continue;
            const pid_t host = thread->hostThread;
            if (host == 0 || hostThreadRuns(host))
                return true;
        }
    }
    // Whatever the host showed of it, a thread queued for the kernel's lock is on its way in.
    // Asked last: a thread the host ran when it was looked at may have queued since, and none
    // leaves the queue while the caller holds the lock.
    return lock().queued() > 0;
}

size_t idlePollersSince(uint64_t since, uint64_t changes, uint64_t atUs, const ThreadObject& asker)
{
    size_t count = 0;
    std::lock_guard guard(liveRecordsMutex());
    for (const auto& weak : liveRecords()) {
        const auto thread = weak.lock();
        // One in a wait counts among the waiters.
        if (!thread || thread.get() == &asker || thread->finished || thread->kernelWaits > 0)
            continue;
        const PollRecord& poll = thread->lastPoll;
        if (poll.idle && poll.sequence > since && poll.changes == changes && poll.atUs == atUs)
            ++count;
    }
    return count;
}

DWORD currentThreadId()
{
    return currentThreadObject()->id();
}

bool currentThreadIsTerminated()
{
    return t_recordState == RecordState::Live && t_current.object && t_current.object->terminated;
}

void parkTerminatedThread(KernelLock& held)
{
    held.unlock();
    // Never destroyed: a condition variable cannot be destroyed while threads wait on it.
    static auto* parkMutex = new std::mutex;
    static auto* never = new std::condition_variable;
    std::unique_lock park(*parkMutex);
    for (;;)
        never->wait(park);
}

void holdThreadStarts(bool hold)
{
    StartGate& gate = startGate();
    {
        std::lock_guard guard(gate.mutex);
        gate.held = hold;
    }
    gate.opened.notify_all();
}

void onThreadExit(std::function<void(DWORD)> listener)
{
    std::lock_guard guard(exitListenersMutex());
    exitListeners().push_back(std::move(listener));
}

} // namespace win32::kernel

using namespace win32::kernel;

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD flags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = newCountedThread((flags & CREATE_SUSPENDED) == 0);
    try {
        std::thread(threadMain, StartArguments{object, start, parameter}).detach();
    } catch (const std::system_error&) {
        uncountLive(*object);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = object->id();
    return addHandle(object);
}

DWORD WINAPI ResumeThread(HANDLE thread)
{
    auto object = objectAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard guard(lock());
    const DWORD previous = object->resumed ? 0 : 1;
    object->resumed = true;
    notifyAll();
    return previous;
}

void WINAPI ExitThread(DWORD exitCode)
{
    throw ThreadExit{exitCode};
}

BOOL WINAPI TerminateThread(HANDLE thread, DWORD exitCode)
{
    auto object = objectAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object == currentThreadObject())
        ExitThread(exitCode);
    {
        std::lock_guard guard(lock());
        // A thread already on its way out ends as it is.
        if (object->ending)
            return TRUE;
        object->terminated = true;
        object->ending = true;
    }
    std::fprintf(stderr, "platform: thread %u was terminated; it stops at its next wait\n", object->id());
    waitUntilStopped(*object);
    // Its windows, hooks and hotkeys go first, then its handle is signalled.
    runExitListeners(object->id());
    std::lock_guard guard(lock());
    finishLocked(*object, exitCode);
    return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto object = objectAs<ThreadObject>(thread);
    if (!object || !exitCode) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(lock());
    *exitCode = object->finished ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD WINAPI GetCurrentThreadId()
{
    return currentThreadId();
}

HANDLE WINAPI GetCurrentThread()
{
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

DWORD WINAPI GetThreadId(HANDLE thread)
{
    auto object = objectAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return object->id();
}

BOOL WINAPI SetThreadPriority(HANDLE thread, int priority)
{
    auto object = objectAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Recorded only: the host schedules every thread alike.
    std::lock_guard guard(lock());
    object->priority = priority;
    return TRUE;
}

int WINAPI GetThreadPriority(HANDLE thread)
{
    auto object = objectAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard guard(lock());
    return object->priority;
}

DWORD WINAPI GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

HANDLE WINAPI GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

BOOL WINAPI SwitchToThread()
{
    yieldTurn();
    return TRUE;
}

uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type start, void* parameter,
                         unsigned flags, unsigned* threadId)
{
    // The C runtime's routine has the same shape as a thread start routine.
    DWORD id = 0;
    HANDLE handle = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize,
                                 reinterpret_cast<LPTHREAD_START_ROUTINE>(start), parameter, flags, &id);
    if (threadId)
        *threadId = id;
    return reinterpret_cast<uintptr_t>(handle);
}

void _endthreadex(unsigned exitCode)
{
    ExitThread(exitCode);
}
