/*
 * Keeps the process-wide table of open physical monitor handles and one transaction mutex per
 * monitor id, both guarded by a single table mutex. Handles are handed out in steps of 4 from
 * next_ and are not reused, so closing one erases its entry and a second close or lookup of it
 * fails. Transaction mutexes are made on first request and never removed, so the reference
 * returned outlives the table lock.
 */
#include "dxva2/PhysicalMonitorHandles.h"

namespace win32::dxva2 {

PhysicalMonitorHandles& PhysicalMonitorHandles::instance()
{
    static PhysicalMonitorHandles handles;
    return handles;
}

HANDLE PhysicalMonitorHandles::open(const std::string& monitorId)
{
    std::lock_guard lock(mutex_);
    const uintptr_t value = next_;
    next_ += 4;
    open_[value] = monitorId;
    return reinterpret_cast<HANDLE>(value);
}

bool PhysicalMonitorHandles::close(HANDLE handle)
{
    std::lock_guard lock(mutex_);
    return open_.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
}

bool PhysicalMonitorHandles::lookup(HANDLE handle, std::string& monitorId) const
{
    std::lock_guard lock(mutex_);
    const auto found = open_.find(reinterpret_cast<uintptr_t>(handle));
    if (found == open_.end())
        return false;
    monitorId = found->second;
    return true;
}

std::mutex& PhysicalMonitorHandles::transactionLock(const std::string& monitorId)
{
    std::lock_guard lock(mutex_);
    auto& slot = transactionLocks_[monitorId];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

} // namespace win32::dxva2
