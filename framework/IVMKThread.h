#pragma once
// A job thread: runs posted jobs one after another, a priority lane ahead of the normal one.
#include "Delegate.h"
#include "WorkOperation.h"

#include <memory>

namespace VMK {

class IVMKThread {
public:
    // Post modes.
    static constexpr int kPostNormal = 0;     // the normal queue
    static constexpr int kPostPriority = 1;   // at once when posted on the job thread, else the priority queue
    static constexpr int kPostPriorityQueued = 2; // the priority queue, never at once

    virtual ~IVMKThread() = default;
    // Runs the job synchronously and returns its result; throws std::bad_exception when the
    // thread does not run.
    virtual WorkResult invoke(Delegate* delegate) = 0;
    // Copies the delegate into a new operation and queues or runs it by `mode`; `token`
    // receives the operation, and is left untouched when nothing was posted.
    virtual void post(int mode, Delegate* delegate, std::shared_ptr<WorkOperation>* token) = 0;
    virtual void postPriority(Delegate* delegate, std::shared_ptr<WorkOperation>* token) = 0;
    virtual bool isCurrentThread() = 0;
    virtual bool start() = 0;
    virtual void stop(int milliseconds) = 0;
    virtual void clearQueues() = 0;
};

} // namespace VMK
