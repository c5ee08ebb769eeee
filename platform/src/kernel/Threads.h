#pragma once
// Internal: thread objects and what the rest of the kernel needs to know of them.
#include "Kernel.h"

#include <atomic>
#include <sys/types.h>
#include <vector>

namespace win32::kernel {

class MutexObject;

// A thread's last poll (Sleep(0), SwitchToThread): the count of changes and the machine time it
// found, its place in the order of every thread's polls, and whether it found both as its poll
// before did.
struct PollRecord {
    uint64_t changes = kNever;
    uint64_t atUs = kNever;
    uint64_t sequence = 0;
    bool idle = false;
};

class ThreadObject : public Object {
public:
    explicit ThreadObject(DWORD id) : id_(id) {}

    DWORD id() const noexcept { return id_; }

    // Guarded by lock().
    bool isSignaled(DWORD) const override { return finished; }
    bool isWaitable() const override { return true; }
    bool finished = false;
    bool terminated = false;
    // Its end is under way (its own exit or a termination): the exit listeners run, then it
    // finishes. Whoever sets this first ends it.
    bool ending = false;
    bool resumed = true;
    // How many of the machine's waits the thread is in, and whether its host thread returned:
    // a terminated thread runs none of its own code once either holds.
    int kernelWaits = 0;
    bool returned = false;
    DWORD exitCode = STILL_ACTIVE;
    // The host thread that runs it; 0 until that thread has begun.
    std::atomic<pid_t> hostThread{0};
    int priority = THREAD_PRIORITY_NORMAL;
    // Mutexes this thread owns, abandoned when it ends.
    std::vector<std::weak_ptr<MutexObject>> ownedMutexes;
    PollRecord lastPoll;

private:
    DWORD id_;
};

// The calling thread's object, created on first use for threads the platform did not start.
std::shared_ptr<ThreadObject> currentThreadObject();
// The threads that have not ended: those the platform created, and the others from their first
// use of the kernel on. Stepped machine time moves on only when every one of them waits.
int liveThreadCount();
// With lock() held: whether one of those threads, while in none of the machine's waits, runs
// on the host or waits for its turn there (or has yet to begin, or is queued for lock()), rather
// than being blocked.
bool anyThreadRunsOutsideWaits();
// With lock() held: how many threads other than `asker`, in none of the machine's waits, polled
// after the poll numbered `since` and found nothing changed then or since (their last poll found
// the count of changes and the machine time given, as did the one before it).
size_t idlePollersSince(uint64_t since, uint64_t changes, uint64_t atUs, const ThreadObject& asker);

// Stands for a host that is slow to start threads, for tests of stepped time: while held, a
// thread the platform starts runs nothing, not even its own start in the platform, until released.
void holdThreadStarts(bool hold);

// With lock() held: whether another thread terminated the calling one.
bool currentThreadIsTerminated();
// With lock() held (as `held`): stops a terminated thread for good. It never returns.
[[noreturn]] void parkTerminatedThread(KernelLock& held);

} // namespace win32::kernel
