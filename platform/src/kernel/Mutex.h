#pragma once
// Internal: the mutex object, which threads abandon when they end owning it. A named mutex is
// shared with the other processes of the machine's session through a lock file below
// <root>/session/mutexes: the process holds the file's lock while one of its threads owns the
// mutex, and the system drops it when the process ends. Only creating by name reaches another
// process's mutex (OpenMutex finds this process's objects), another process sees no
// WAIT_ABANDONED, and a wait for several objects at once that found the mutex free keeps the
// session's lock while it waits for the others.
#include "Kernel.h"

#include <string>

namespace win32::kernel {

class MutexObject : public Object {
public:
    MutexObject() = default;
    // A named mutex of the session.
    explicit MutexObject(const std::wstring& sessionName);
    ~MutexObject() override;

    // All members are called with lock() held.
    bool isSignaled(DWORD threadId) const override;
    bool isWaitable() const override { return true; }
    bool acquire(DWORD threadId) override;
    // Releases one level of ownership; false when the caller does not own the mutex.
    bool release(DWORD threadId);
    // The owning thread ended without releasing it: the next waiter gets WAIT_ABANDONED.
    void abandonBy(DWORD threadId);

private:
    // Whether no other process owns it; takes the session's lock for this process when free.
    bool sessionFree() const;
    void leaveSession();

    DWORD owner_ = 0;
    int recursion_ = 0;
    bool abandoned_ = false;
    // The session's lock file of a named mutex, or -1.
    int sessionLock_ = -1;
    // This process holds the session's lock (taken when a wait found the mutex free).
    mutable bool holdsSession_ = false;
};

// Whether the calling thread, since it last asked, found a mutex owned by another process of the
// session: that process's release wakes no waiter here, so the wait looks again every few
// milliseconds.
bool takeBlockedBySession();

} // namespace win32::kernel
