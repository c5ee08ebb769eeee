#include "DdcBatchWriteJob.h"

#include "IMccs.h"

#include <algorithm>

namespace VMK {

WorkResult DdcBatchWriteJob::run(WorkOperation*)
{
    bool everyWrite = true;
    for (const DdcWriteRequest& write : m_writes) {
        if (m_pending && m_pending->overtaken(m_code, write))
            continue;
        const bool written = m_mccs->setVcp(write.display, m_code, write.value);
        if (m_pending)
            m_pending->settle(m_code, write);
        if (written)
            continue;
        everyWrite = false;
        if (m_refused)
            m_refused(m_code, write);
    }
    return WorkResult::of(everyWrite);
}

bool DdcBatchWriteJob::isSame(IVMKJob* next)
{
    const auto* batch = dynamic_cast<DdcBatchWriteJob*>(next);
    if (batch == nullptr || batch->m_code != m_code || batch->m_writes.size() != m_writes.size())
        return false;
    return std::equal(m_writes.begin(), m_writes.end(), batch->m_writes.begin(),
                      [](const DdcWriteRequest& mine, const DdcWriteRequest& theirs) {
                          return mine.display == theirs.display;
                      });
}

} // namespace VMK
