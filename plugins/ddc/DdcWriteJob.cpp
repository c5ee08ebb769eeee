#include "DdcWriteJob.h"

#include "DdcSendWrite.h"

namespace VMK {

WorkResult DdcWriteJob::run(WorkOperation*)
{
    const DdcWriteOutcome outcome = sendWrite(*mccs(), code(), m_request, m_pending.get(), m_refused);
    if (outcome == DdcWriteOutcome::Overtaken)
        return WorkResult(WorkResult::kStatusCancelled);
    // A held value is not written yet.
    return WorkResult::of(outcome == DdcWriteOutcome::Written);
}

bool DdcWriteJob::isSame(IVMKJob* next)
{
    const auto* write = dynamic_cast<DdcWriteJob*>(next);
    return write != nullptr && write->display() == display() && write->code() == code();
}

} // namespace VMK
