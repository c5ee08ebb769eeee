#pragma once
// Carries one shared job into a thread; invoking it runs the job.
#include "IVMKJob.h"
#include "Object.h"

#include <memory>

namespace VMK {

class Delegate : public Object {
public:
    Delegate() = default;
    explicit Delegate(std::shared_ptr<IVMKJob> job) : m_job(std::move(job)) {}

    // The job's result, or an empty result with status 0 when no job is held.
    WorkResult invoke(WorkOperation* operation) const;

    IVMKJob* job() const noexcept { return m_job.get(); }

private:
    std::shared_ptr<IVMKJob> m_job; // shared with every copy of this delegate
};

} // namespace VMK
