#pragma once
// A unit of work handed to a job thread, a timer or a fresh thread; it runs there once.
#include "WorkResult.h"

namespace VMK {

class WorkOperation;

class IVMKJob {
public:
    virtual ~IVMKJob() = default;
    // Does the work. `operation` is the token the job runs under (for progress), or null when
    // the job is run directly.
    virtual WorkResult run(WorkOperation* operation) = 0;
    // Runs instead of run() when the job was cancelled before it started.
    virtual void cancel() = 0;
    // True when this job, still queued, may be dropped because `next`, queued right behind
    // it, replaces it.
    virtual bool isSame(IVMKJob* next) = 0;
};

} // namespace VMK
