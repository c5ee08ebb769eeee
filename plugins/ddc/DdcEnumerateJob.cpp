/*
 * Sleeps out the settling delay on the job's thread, marks the enumeration begun, then enumerates
 * and reports 1 or 0.
 */
#include "DdcEnumerateJob.h"

#include "IDdcEnum.h"

#include <windows.h>

namespace VMK {

WorkResult DdcEnumerateJob::run(WorkOperation*)
{
    if (m_delayMs > 0)
        Sleep(static_cast<DWORD>(m_delayMs));
    m_begun = true;
    return WorkResult::of(m_enumeration->enumerate(0) ? 1 : 0);
}

bool DdcEnumerateJob::isSame(IVMKJob* next)
{
    return dynamic_cast<DdcEnumerateJob*>(next) != nullptr;
}

} // namespace VMK
