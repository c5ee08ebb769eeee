/*
 * Writes one VCP code to each listed display in order through sendWrite, and reports a single bool
 * for the whole batch.
 */
#include "DdcBatchWriteJob.h"

#include "DdcSendWrite.h"

#include <algorithm>

namespace VMK {

WorkResult DdcBatchWriteJob::run(WorkOperation*)
{
    bool everyWrite = true;
    for (const DdcWriteRequest& write : m_writes) {
        // Only a Refused outcome clears the flag; every other outcome counts as taken.
        if (sendWrite(*m_mccs, m_code, write, m_pending.get(), m_keeper.get(), m_refused) == DdcWriteOutcome::Refused)
            everyWrite = false;
    }
    return WorkResult::of(everyWrite);
}

bool DdcBatchWriteJob::isSame(IVMKJob* next)
{
    const auto* batch = dynamic_cast<DdcBatchWriteJob*>(next);
    // The sizes are compared first so that std::equal never reads past the end of the other list.
    if (batch == nullptr || batch->m_code != m_code || batch->m_writes.size() != m_writes.size())
        return false;
    return std::equal(m_writes.begin(), m_writes.end(), batch->m_writes.begin(),
                      [](const DdcWriteRequest& mine, const DdcWriteRequest& theirs) {
                          return mine.display == theirs.display && replacedBy(mine, theirs);
                      });
}

} // namespace VMK
