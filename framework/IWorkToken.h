#pragma once
// One posted job as its poster sees it: wait for it, cancel it, read its result and progress.
#include "WorkResult.h"

namespace VMK {

class IWorkToken {
public:
    static constexpr int kStateQueued = 1;
    static constexpr int kStateRunning = 2;
    static constexpr int kStateDone = 3;
    static constexpr int kStateCancelled = 4;

    virtual ~IWorkToken() = default;
    // Waits at most `milliseconds` (-1: without limit) for the job to reach its final state.
    virtual WorkResult wait(int milliseconds) = 0;
    virtual void cancel() = 0;
    virtual int getId() = 0;
    virtual WorkResult getResult() = 0;
    virtual int getProgress() = 0;
    virtual void setProgress(int progress) = 0;
    virtual int getState() = 0;
};

} // namespace VMK
