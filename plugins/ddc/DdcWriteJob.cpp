#include "DdcWriteJob.h"

#include "IMccs.h"

namespace VMK {

WorkResult DdcWriteJob::run(WorkOperation*)
{
    if (m_pending && m_pending->overtaken(code(), m_request))
        return WorkResult(WorkResult::kStatusCancelled);
    const bool written = mccs()->setVcp(display(), code(), m_request.value);
    if (m_pending)
        m_pending->settle(code(), m_request);
    if (!written && m_refused)
        m_refused(code(), m_request);
    return WorkResult::of(written);
}

bool DdcWriteJob::isSame(IVMKJob* next)
{
    const auto* write = dynamic_cast<DdcWriteJob*>(next);
    return write != nullptr && write->display() == display() && write->code() == code();
}

} // namespace VMK
