/*
 * Answers once per process whether the system is Windows 10 or later, caching the answer in a
 * static.
 */
#include "WindowsVersion.h"

#include <SystemInfo.h>

namespace VMK {

bool isWindows10OrLater()
{
    static const bool windows10 = [] {
        const std::optional<DWORD> major = WorkstationMajorVersion(102);
        return major ? *major > 9 : IsWindowsVersionOrGreater(10, 0);
    }();
    return windows10;
}

} // namespace VMK
