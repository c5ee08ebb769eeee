#include "MonitorConfigurationLock.h"

CRITICAL_SECTION& MonitorConfigurationLock()
{
    // Made on first use and never deleted: drivers live until the process ends.
    static CRITICAL_SECTION* lock = [] {
        auto* section = new CRITICAL_SECTION;
        InitializeCriticalSection(section);
        return section;
    }();
    return *lock;
}
