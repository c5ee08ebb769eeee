/*
 * Lets a queued page update be replaced by a later one with the same key1.
 */
#include "JS_VcpUpdateJob.h"

namespace VMK {

JS_VcpUpdateJob::JS_VcpUpdateJob(IGui* gui, std::wstring function, std::list<std::wstring> arguments, int key1,
                                 int key2)
    : JSJob(gui, std::move(function), std::move(arguments)), m_key1(key1), m_key2(key2)
{
}

bool JS_VcpUpdateJob::isSame(IVMKJob* next)
{
    // A plain JSJob or a null job never matches, because the cast yields null.
    auto* update = dynamic_cast<JS_VcpUpdateJob*>(next);
    return update && update->m_key1 == m_key1;
}

} // namespace VMK
