#pragma once
// Internal to the platform layer: the machinery behind kernel objects and waits, shared by
// every area that has waitable state (threads, events, message queues, files, pipes).
//
// All waitable state is guarded by one lock and every change of it wakes all waiters, which
// re-check their own conditions. A tray utility has few threads, so one lock costs little and
// makes waits on several objects (and on a message queue) simple and atomic.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win32::kernel {

// The lock that guards every waitable object's state. It counts the threads queued for it: such a
// thread is on its way into the machine, so stepped time counts it as running, however the host
// shows it (a thread blocked on a lock reads as sleeping there).
class KernelMutex {
public:
    KernelMutex() = default;
    KernelMutex(const KernelMutex&) = delete;
    KernelMutex& operator=(const KernelMutex&) = delete;

    void lock();
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }
    // How many threads wait for their turn at it now.
    int queued() const noexcept { return queued_.load(); }

private:
    std::mutex mutex_;
    std::atomic<int> queued_{0};
};
using KernelLock = std::unique_lock<KernelMutex>;

KernelMutex& lock();
// Wakes every waiter so that it re-checks its condition; call after changing waitable state.
void notifyAll();

// A kernel object reachable through a HANDLE.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    // The following are called with lock() held.
    // Whether a wait by the given thread would be satisfied now.
    virtual bool isSignaled(DWORD threadId) const { return false; }
    // Consumes the signal for the given thread (an auto-reset event resets, a mutex is owned,
    // a semaphore counts down). Returns true when the object was an abandoned mutex.
    virtual bool acquire(DWORD threadId) { return false; }
    // Whether the object can be waited on at all.
    virtual bool isWaitable() const { return false; }
};

// Adds a handle to the process's handle table. Handle values stay below 2^31.
HANDLE addHandle(std::shared_ptr<Object> object);
// The object of a handle (GetCurrentThread's pseudo handle included), or null.
std::shared_ptr<Object> objectFor(HANDLE handle);
template <class T>
std::shared_ptr<T> objectAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(objectFor(handle));
}
bool closeHandle(HANDLE handle);

// Named objects of this process's session. A name is found again as long as one handle to the
// object is open. "Local\" names are the session's own, as are names without a prefix.
std::shared_ptr<Object> findNamed(const std::wstring& name);
// The name an object is known by in the session ("Local\" left out).
std::wstring sessionName(const std::wstring& name);
// Gives the object already named so, or names the candidate and gives it back.
std::shared_ptr<Object> findOrAddNamed(const std::wstring& name, const std::shared_ptr<Object>& candidate);

// The machine time (microseconds) at which a wait of the given milliseconds ends; INFINITE
// gives a deadline that never comes.
uint64_t deadlineAfter(DWORD milliseconds);
constexpr uint64_t kNever = UINT64_MAX;

// Blocks with `held` (a lock on lock()) until ready() holds or machine time reaches the
// deadline; returns ready(). A thread that another thread terminated stops here for good.
bool waitUntil(KernelLock& held, uint64_t deadlineUs, const std::function<bool()>& ready);

// The calling thread gives up the rest of its turn (Sleep(0), SwitchToThread): it polls for
// something another thread does. In stepped time, once every other thread of the machine waits
// in the machine and this one polls again with nothing changed since its last poll (no change of
// waitable state, no time passed), what it polls for can come only with time: machine time moves
// on to the earliest deadline.
void yieldTurn();

// The waitable objects behind `count` handles; false, with ERROR_INVALID_HANDLE as the last
// error, when a handle is not one.
bool waitableObjects(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<Object>>& objects);
// The following are called with lock() held.
// Whether a wait by the given thread for every object would be satisfied now.
bool allSignaled(const std::vector<std::shared_ptr<Object>>& objects, DWORD threadId);
// Takes every object at once, so that no other waiter sees a part of them taken: WAIT_OBJECT_0,
// or WAIT_ABANDONED_0 plus the index of the first abandoned mutex.
DWORD acquireAll(const std::vector<std::shared_ptr<Object>>& objects, DWORD threadId);
// Takes the first signaled object: WAIT_OBJECT_0 or WAIT_ABANDONED_0 plus its index, or
// WAIT_TIMEOUT when none is signaled.
DWORD acquireFirst(const std::vector<std::shared_ptr<Object>>& objects, DWORD threadId);

// The calling thread's id; threads the platform did not create get one on first use.
DWORD currentThreadId();

// Runs `routine` on a thread of the machine's own (it has no handle): counted as a thread of the
// machine from the call on, so that stepped time cannot move past what it waits for before it
// first runs.
void startMachineThread(std::function<void()> routine);

// Called once for every thread of the process that ends: on that thread as it exits, or on the
// terminating thread for a thread ended by TerminateThread. Registered once per area at start.
void onThreadExit(std::function<void(DWORD threadId)> listener);

} // namespace win32::kernel
