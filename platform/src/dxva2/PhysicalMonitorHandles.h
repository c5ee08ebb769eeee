#pragma once
// The process's physical monitor handles: each names one monitor until it is destroyed.
// Transactions with one monitor are serialised: its bus carries one at a time.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace win32::dxva2 {

class PhysicalMonitorHandles {
public:
    static PhysicalMonitorHandles& instance();

    HANDLE open(const std::string& monitorId);
    bool close(HANDLE handle);
    // The monitor a handle names; false for a handle that is not open.
    bool lookup(HANDLE handle, std::string& monitorId) const;
    // Held for the whole of a transaction with the monitor.
    std::mutex& transactionLock(const std::string& monitorId);

private:
    mutable std::mutex mutex_;
    std::map<uintptr_t, std::string> open_;
    std::map<std::string, std::unique_ptr<std::mutex>> transactionLocks_;
    // Values apart from kernel handles, so that one is never taken for the other.
    uintptr_t next_ = 0x40000;
};

} // namespace win32::dxva2
