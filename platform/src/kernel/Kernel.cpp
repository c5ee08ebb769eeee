#include "Kernel.h"

#include "Mutex.h"
#include "Threads.h"

#include <sim/Machine.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <list>
#include <thread>
#include <unordered_map>
#include <vector>

namespace win32::kernel {
namespace {

constexpr std::chrono::milliseconds kSessionPollInterval{2};

// A thread waiting in stepped time: the machine time it waits for, and the count of changes
// at which it last found its condition false.
struct SteppedWaiter {
    uint64_t deadlineUs;
    uint64_t checkedAt;
};

// Every notifyAll counts a change; a waiter that has not looked since may be ready to run.
std::atomic<uint64_t> g_changes{0};

struct State {
    KernelMutex mutex;
    std::condition_variable_any changed;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> handles;
    uintptr_t nextHandle = 0x100;
    std::unordered_map<std::wstring, std::weak_ptr<Object>> names;
    sim::Machine* watchedMachine = nullptr;
    std::list<SteppedWaiter> steppedWaiters;
};

State& state()
{
    static State* instance = new State; // never destroyed: detached threads may still wait at exit
    return *instance;
}

// With the state's lock held. Waits measure machine time; when a test changes the clock's speed
// or makes it stepped, waiters must re-measure.
sim::Clock& watchedClockLocked()
{
    sim::Machine& machine = sim::Machine::current();
    State& s = state();
    if (s.watchedMachine != &machine) {
        s.watchedMachine = &machine;
        machine.clock().onSpeedChange([] { notifyAll(); });
    }
    return machine.clock();
}

sim::Clock& watchedClock()
{
    std::lock_guard guard(state().mutex);
    return watchedClockLocked();
}

// Who asks stepped time to move on.
enum class Asker {
    waiter,              // a thread that waits in the machine
    waiterOutOfPatience, // one that has seen no change for the clock's patience
    poller,              // one that polls, and found nothing changed since its last poll
};

// With lock() held, in stepped time: once every thread of the machine waits, and each has looked
// at its condition since the last change, nothing but time can wake one; time moves on to the
// earliest deadline among them. A poller asks with the threads that do not wait but poll for
// nothing new (`idlePollers`, itself among them). A waiter out of patience lets threads that are
// blocked outside the machine's waits count as waiting; never one that the host still runs or has
// yet to run, however slowly, nor one queued for the kernel's lock, nor a waiter woken by a change
// it has not looked at. True when machine time moved.
bool advanceSteppedTime(sim::Clock& clock, Asker asker, size_t idlePollers = 0)
{
    State& s = state();
    const size_t counted = s.steppedWaiters.size() + (asker == Asker::poller ? idlePollers : 0);
    if (counted < static_cast<size_t>(liveThreadCount()) &&
        (asker != Asker::waiterOutOfPatience || anyThreadRunsOutsideWaits()))
        return false;
    const uint64_t changes = g_changes;
    uint64_t earliest = kNever;
    for (const SteppedWaiter& waiter : s.steppedWaiters) {
        if (waiter.checkedAt != changes)
            return false;
        earliest = std::min(earliest, waiter.deadlineUs);
    }
    if (earliest == kNever || earliest <= clock.nowUs())
        return false;
    clock.advanceTo(earliest);
    s.changed.notify_all();
    return true;
}

// One wait of the calling thread in stepped time, as a waiter that counts for advancing it.
void waitStepped(KernelLock& held, sim::Clock& clock, uint64_t deadlineUs, bool poll)
{
    State& s = state();
    currentThreadObject(); // a thread the platform did not start counts from its first wait on
    const auto self = s.steppedWaiters.insert(s.steppedWaiters.end(), SteppedWaiter{deadlineUs, g_changes});
    if (!advanceSteppedTime(clock, Asker::waiter)) {
        const auto patience = clock.steppedPatience();
        const bool idle =
            s.changed.wait_for(held, poll ? kSessionPollInterval : patience) == std::cv_status::timeout;
        if (idle && !poll && advanceSteppedTime(clock, Asker::waiterOutOfPatience))
            std::fprintf(stderr, "stepped machine time moved on to %llu ms while a thread was blocked outside "
                                 "the machine's waits\n",
                         static_cast<unsigned long long>(clock.nowUs() / 1000));
    }
    s.steppedWaiters.erase(self);
}

} // namespace

std::wstring sessionName(const std::wstring& name)
{
    static const std::wstring kLocal = L"Local\\";
    return name.compare(0, kLocal.size(), kLocal) == 0 ? name.substr(kLocal.size()) : name;
}

void KernelMutex::lock()
{
    if (mutex_.try_lock())
        return;
    ++queued_;
    mutex_.lock();
    --queued_;
}

KernelMutex& lock()
{
    return state().mutex;
}

void notifyAll()
{
    ++g_changes;
    state().changed.notify_all();
}

HANDLE addHandle(std::shared_ptr<Object> object)
{
    State& s = state();
    std::lock_guard guard(s.mutex);
    const uintptr_t value = s.nextHandle;
    s.nextHandle += 4;
    s.handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Object> objectFor(HANDLE handle)
{
    if (handle == GetCurrentThread())
        return currentThreadObject();
    State& s = state();
    std::lock_guard guard(s.mutex);
    const auto found = s.handles.find(reinterpret_cast<uintptr_t>(handle));
    return found == s.handles.end() ? nullptr : found->second;
}

bool closeHandle(HANDLE handle)
{
    std::shared_ptr<Object> released;
    State& s = state();
    std::lock_guard guard(s.mutex);
    const auto found = s.handles.find(reinterpret_cast<uintptr_t>(handle));
    if (found == s.handles.end())
        return false;
    released = std::move(found->second); // destroyed after the lock is released
    s.handles.erase(found);
    return true;
}

std::shared_ptr<Object> findNamed(const std::wstring& name)
{
    State& s = state();
    std::lock_guard guard(s.mutex);
    const auto found = s.names.find(sessionName(name));
    return found == s.names.end() ? nullptr : found->second.lock();
}

std::shared_ptr<Object> findOrAddNamed(const std::wstring& name, const std::shared_ptr<Object>& candidate)
{
    State& s = state();
    std::lock_guard guard(s.mutex);
    auto& entry = s.names[sessionName(name)];
    if (auto existing = entry.lock())
        return existing;
    entry = candidate;
    return candidate;
}

uint64_t deadlineAfter(DWORD milliseconds)
{
    if (milliseconds == INFINITE)
        return kNever;
    return watchedClock().nowUs() + uint64_t{milliseconds} * 1000;
}

bool waitUntil(KernelLock& held, uint64_t deadlineUs, const std::function<bool()>& ready)
{
    sim::Clock& clock = watchedClockLocked();
    // Counted under the lock, so that TerminateThread knows the thread will look at its
    // termination before it runs any more of its own code.
    struct InWait {
        std::shared_ptr<ThreadObject> self = currentThreadObject();
        InWait() { ++self->kernelWaits; }
        ~InWait() { --self->kernelWaits; }
    } inWait;
    for (;;) {
        if (currentThreadIsTerminated())
            parkTerminatedThread(held);
        takeBlockedBySession();
        if (ready())
            return true;
        // Another process releasing a mutex of the session wakes nobody here: look again soon.
        const bool poll = takeBlockedBySession();
        if (clock.stepped()) {
            if (clock.nowUs() >= deadlineUs)
                return false;
            waitStepped(held, clock, deadlineUs, poll);
            continue;
        }
        if (deadlineUs == kNever) {
            if (poll)
                state().changed.wait_for(held, kSessionPollInterval);
            else
                state().changed.wait(held);
            continue;
        }
        const uint64_t now = clock.nowUs();
        if (now >= deadlineUs)
            return false;
        const auto remaining = clock.toWall(deadlineUs - now);
        state().changed.wait_for(held, poll ? std::min<decltype(remaining)>(remaining, kSessionPollInterval) : remaining);
    }
}

void yieldTurn()
{
    if (sim::Machine::current().clock().stepped()) {
        KernelLock held(lock());
        sim::Clock& clock = watchedClockLocked();
        // A thread the platform did not start counts from its first poll on.
        const std::shared_ptr<ThreadObject> self = currentThreadObject();
        PollRecord& poll = self->lastPoll;
        // A poll that finds both the count of changes and the machine time as its last one did
        // polls again for nothing new; one after a wait of its own, or a single yield between
        // steps of work, does not.
        const uint64_t changes = g_changes;
        const uint64_t now = clock.nowUs();
        const bool idle = poll.changes == changes && poll.atUs == now;
        const uint64_t previous = poll.sequence;
        static uint64_t s_polls = 0; // guarded by lock()
        poll = PollRecord{changes, now, ++s_polls, idle};
        // The other pollers count as waiting when they too polled for nothing new since this
        // thread's last poll: each of them polls on only for what time brings.
        if (idle && clock.stepped())
            advanceSteppedTime(clock, Asker::poller, 1 + idlePollersSince(previous, changes, now, *self));
    }
    std::this_thread::yield();
}

} // namespace win32::kernel
