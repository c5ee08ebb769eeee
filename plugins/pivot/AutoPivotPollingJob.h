#pragma once
// One poll of the pivot plug-in on its own thread. A queued poll is replaced by a newer one, so
// a slow poll never lets more than one wait behind it.
#include "IPivot.h"

#include <IVMKJob.h>

namespace VMK {

class AutoPivotPollingJob : public IVMKJob {
public:
    explicit AutoPivotPollingJob(IPivot* pivot) : m_pivot(pivot) {}

    WorkResult run(WorkOperation* operation) override;
    void cancel() override {}
    bool isSame(IVMKJob* next) override;

private:
    IPivot* m_pivot; // the plug-in; not owned
};

// The poll timer's job: runs on the main thread and only posts a poll to the plug-in's thread.
class PivotTimerJob : public IVMKJob {
public:
    explicit PivotTimerJob(IPivot* pivot) : m_pivot(pivot) {}

    WorkResult run(WorkOperation* operation) override;
    void cancel() override {}
    bool isSame(IVMKJob*) override { return false; }

private:
    IPivot* m_pivot; // the plug-in; not owned
};

} // namespace VMK
