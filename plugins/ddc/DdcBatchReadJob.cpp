/*
 * Reads one VCP code from each listed display through IMccs, keeps only the displays that
 * answered, and hands that list to the optional callback with the batch's sequence.
 */
#include "DdcBatchReadJob.h"

#include "DdcReadResult.h"
#include "IMccs.h"

namespace VMK {

WorkResult DdcBatchReadJob::run(WorkOperation*)
{
    std::list<DdcReadResult> answers;
    for (const int display : m_displays) {
        DdcReadResult read;
        read.display = display;
        read.code = m_code;
        read.answered = m_mccs->getVcp(display, m_code, read.type, read.maximum, read.current);
        if (read.answered)
            answers.push_back(read);
    }
    const WorkResult result = WorkResult::of(std::move(answers));
    if (m_callback)
        m_callback(m_sequence, result);
    return result;
}

bool DdcBatchReadJob::isSame(IVMKJob* next)
{
    const auto* batch = dynamic_cast<DdcBatchReadJob*>(next);
    // The list comparison is order-sensitive, so the same displays in another order do not match.
    return batch != nullptr && batch->m_code == m_code && batch->m_displays == m_displays;
}

} // namespace VMK
