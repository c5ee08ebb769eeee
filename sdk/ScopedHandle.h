/*
 * Ownership is tied to one C++ scope. The destructor is the only place that closes, and copying is
 * deleted, so each wrapped handle is closed at most once. The three trait sets cover kernel
 * objects, service-manager handles and SetupAPI device-information lists.
 */
#pragma once
// A Windows handle owned for one scope and closed in one place. `Traits` says which values
// hold something (valid) and how to give it back (close).
#include <windows.h>

#include <devguid.h>
#include <setupapi.h>
#include <winsvc.h>

template <class Handle, class Traits>
class ScopedHandle {
public:
    explicit ScopedHandle(Handle handle) : handle_(handle) {}
    ~ScopedHandle()
    {
        // Only a value that holds something is closed, so wrapping the failed result of an open
        // call directly is harmless.
        if (Traits::valid(handle_))
            Traits::close(handle_);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    Handle get() const noexcept { return handle_; }
    bool valid() const noexcept { return Traits::valid(handle_); }

private:
    Handle handle_;
};

struct KernelHandleTraits {
    // Kernel calls report failure as either null or INVALID_HANDLE_VALUE depending on the call
    // (CreateFile gives the latter), so both count as empty.
    static bool valid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
    static void close(HANDLE handle) { CloseHandle(handle); }
};
struct ServiceHandleTraits {
    static bool valid(SC_HANDLE handle) { return handle != nullptr; }
    static void close(SC_HANDLE handle) { CloseServiceHandle(handle); }
};
struct DeviceListTraits {
    // SetupDiGetClassDevs reports failure as INVALID_HANDLE_VALUE, which is never passed to
    // SetupDiDestroyDeviceInfoList.
    static bool valid(HDEVINFO list) { return list && list != INVALID_HANDLE_VALUE; }
    static void close(HDEVINFO list) { SetupDiDestroyDeviceInfoList(list); }
};

using ScopedKernelHandle = ScopedHandle<HANDLE, KernelHandleTraits>;
using ScopedServiceHandle = ScopedHandle<SC_HANDLE, ServiceHandleTraits>;
using ScopedDeviceList = ScopedHandle<HDEVINFO, DeviceListTraits>;
