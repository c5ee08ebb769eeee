#pragma once
// Internal: the mutex object, which threads abandon when they end owning it.
#include "Kernel.h"

namespace win32::kernel {

class MutexObject : public Object {
public:
    // All members are called with lock() held.
    bool isSignaled(DWORD threadId) const override { return owner_ == 0 || owner_ == threadId; }
    bool isWaitable() const override { return true; }
    bool acquire(DWORD threadId) override;
    // Releases one level of ownership; false when the caller does not own the mutex.
    bool release(DWORD threadId);
    // The owning thread ended without releasing it: the next waiter gets WAIT_ABANDONED.
    void abandonBy(DWORD threadId);

private:
    DWORD owner_ = 0;
    int recursion_ = 0;
    bool abandoned_ = false;
};

} // namespace win32::kernel
