#pragma once
// The one lock of the process around every call of the Windows monitor-configuration API (and
// the pause after it), so that all DDC/CI traffic on that path is serialised and paced. It is
// recursive for the thread that holds it and lives until the process ends.
#include <windows.h>

CRITICAL_SECTION& MonitorConfigurationLock();

// Holds the lock for a scope.
class MonitorConfigurationGuard {
public:
    MonitorConfigurationGuard() { EnterCriticalSection(&MonitorConfigurationLock()); }
    ~MonitorConfigurationGuard() { LeaveCriticalSection(&MonitorConfigurationLock()); }
    MonitorConfigurationGuard(const MonitorConfigurationGuard&) = delete;
    MonitorConfigurationGuard& operator=(const MonitorConfigurationGuard&) = delete;
};
