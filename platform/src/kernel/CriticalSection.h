#pragma once
// Internal: a seam for tests of what another thread can do between two steps of a thread's work.
#include <functional>

namespace win32::kernel {

// Stands for a host that preempts the calling thread each time it lets go of a lock, so that a
// test can make another thread act in the gaps between the steps of its work: while set, each
// LeaveCriticalSection by this thread that leaves it holding only the critical sections it held
// when this was called calls `preempted` on it, once the section is released. An empty function
// ends it.
void preemptAtLockReleases(std::function<void()> preempted);

} // namespace win32::kernel
