/*
 * Hands out VCP request numbers from one atomically incremented process-wide counter.
 */
#include "VCPSequence.h"

#include <windows.h>

namespace VMK {

namespace {

LONG volatile g_vcpSequence = 0;

} // namespace

int nextVcpSequence() noexcept
{
    return InterlockedIncrement(&g_vcpSequence);
}

} // namespace VMK
