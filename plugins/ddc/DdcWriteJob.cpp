#include "DdcWriteJob.h"

#include "DdcSendWrite.h"

namespace VMK {

WorkResult DdcWriteJob::run(WorkOperation*)
{
    const DdcWriteOutcome outcome = sendWrite(*mccs(), code(), m_request, m_pending.get(), m_keeper.get(), m_refused);
    if (outcome == DdcWriteOutcome::Overtaken)
        return WorkResult(WorkResult::kStatusCancelled);
    return WorkResult::of(outcome != DdcWriteOutcome::Refused);
}

bool DdcWriteJob::isSame(IVMKJob* next)
{
    const auto* write = dynamic_cast<DdcWriteJob*>(next);
    // Only a newer value replaces this one: an older one queued behind it sends nothing.
    return write != nullptr && write->display() == display() && write->code() == code() &&
           replacedBy(m_request, write->m_request);
}

} // namespace VMK
