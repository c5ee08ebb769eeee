#include "VcpReadBackJob.h"

#include <IDdc.h>

namespace VMK {
namespace {

// Never replaced by a later job: each write's read-backs are its own.
constexpr int kNeverReplaced = 0;

} // namespace

VcpReadBackJob::VcpReadBackJob(IDdc* ddc, int display, DWORD delayMs, std::list<int> codes)
    : VMKJobBase(kNeverReplaced), m_ddc(ddc), m_display(display), m_delayMs(delayMs), m_codes(std::move(codes))
{
}

WorkResult VcpReadBackJob::run(WorkOperation*)
{
    Sleep(m_delayMs);
    for (int code : m_codes) {
        int type = 0;
        int maximum = 0;
        int current = 0;
        m_ddc->getVcp(m_display, code, type, maximum, current, nullptr);
    }
    return WorkResult(WorkResult::kStatusDone);
}

} // namespace VMK
