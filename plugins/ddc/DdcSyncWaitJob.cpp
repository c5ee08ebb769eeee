/*
 * Each token is waited for with no time limit, so one unfinished DDC job holds up every later
 * callback.
 */
#include "DdcSyncWaitJob.h"

namespace VMK {

WorkResult DdcSyncWaitJob::run(WorkOperation*)
{
    for (const auto& token : m_tokens) {
        const WorkResult result = token->wait(-1);
        if (m_callback)
            m_callback(0, result);
    }
    return WorkResult(WorkResult::kStatusDone);
}

} // namespace VMK
