// GetOverlappedResult and CancelIoEx. Only a pipe's client end opened for overlapped operation
// leaves an operation pending; every other transfer has completed when its call returned.
#include "pipes/PipeEnds.h"
#include "kernel/LastError.h"

using namespace win32::pipes;
namespace kernel = win32::kernel;

using win32::kernel::failed;

namespace {

// Maps the NTSTATUS left in Internal to a Win32 error; any status not listed becomes
// ERROR_GEN_FAILURE.
DWORD errorOf(ULONG_PTR status)
{
    switch (status) {
    case kStatusSuccess:
        return ERROR_SUCCESS;
    case kStatusBufferOverflow:
        return ERROR_MORE_DATA;
    case kStatusCancelled:
        return ERROR_OPERATION_ABORTED;
    case kStatusPipeDisconnected:
        return ERROR_PIPE_NOT_CONNECTED;
    case kStatusPipeBroken:
        return ERROR_BROKEN_PIPE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace

BOOL WINAPI GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait)
{
    if (!kernel::objectFor(file))
        return failed(ERROR_INVALID_HANDLE);
    if (!overlapped || !transferred)
        return failed(ERROR_INVALID_PARAMETER);
    ULONG_PTR status = 0;
    {
        std::unique_lock held(kernel::lock());
        // With wait FALSE, a pending operation fails ERROR_IO_INCOMPLETE. With wait TRUE, it
        // blocks without timeout until endPendingRead or completePendingRead changes Internal
        // under the same lock.
        if (overlapped->Internal == kStatusPending) {
            if (!wait)
                return failed(ERROR_IO_INCOMPLETE);
            kernel::waitUntil(held, kernel::kNever, [&] { return overlapped->Internal != kStatusPending; });
        }
        // The count is reported even when the status maps to an error, for example the bytes of a
        // read that ended ERROR_MORE_DATA.
        status = overlapped->Internal;
        *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    }
    const DWORD error = errorOf(status);
    return error == ERROR_SUCCESS ? TRUE : failed(error);
}

BOOL WINAPI CancelIoEx(HANDLE file, LPOVERLAPPED overlapped)
{
    const auto object = kernel::objectFor(file);
    if (!object)
        return failed(ERROR_INVALID_HANDLE);
    // Only client ends hold a pending read; every other object answers ERROR_NOT_FOUND.
    const auto client = std::dynamic_pointer_cast<PipeClientEnd>(object);
    const DWORD error = client ? client->cancel(overlapped) : ERROR_NOT_FOUND;
    return error == ERROR_SUCCESS ? TRUE : failed(error);
}
