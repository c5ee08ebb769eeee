/*
 * Runs the held job on the caller's thread and passes the operation through.
 */
#include "Delegate.h"

namespace VMK {

WorkResult Delegate::invoke(WorkOperation* operation) const
{
    if (!m_job)
        return WorkResult();
    return m_job->run(operation);
}

} // namespace VMK
