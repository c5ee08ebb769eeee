/*
 * Sends one message to a service's named pipe and reads its reply, but only after checking that
 * the process serving the pipe is the one the service control manager reports as running the
 * service. GetServiceProcessId answers that process id. TransactServicePipe gets it first, then
 * opens the pipe, compares the server's id, switches to message read mode and transacts, returning
 * the error of the first step that fails.
 */
#include "ServicePipe.h"

#include "ScopedHandle.h"
#include "SdkLog.h"

namespace {

// The server may learn who asks, never act as the asker: whoever serves the pipe before it has
// been checked must not be able to impersonate the user.
constexpr DWORD kIdentifyOnly = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

HANDLE OpenPipe(const char* pipeName, DWORD timeoutMs, DWORD& error)
{
    HANDLE pipe = CreateFileA(pipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, kIdentifyOnly, nullptr);
    // When every pipe instance is busy, waits up to timeoutMs for one and tries once more; the
    // error is read right after the last attempt.
    if (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY && WaitNamedPipeA(pipeName, timeoutMs))
        pipe = CreateFileA(pipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, kIdentifyOnly, nullptr);
    error = pipe == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    return pipe;
}

} // namespace

DWORD GetServiceProcessId(const char* serviceName, DWORD* processId)
{
    *processId = 0;
    ScopedServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.valid())
        return GetLastError();
    ScopedServiceHandle service(OpenServiceA(manager.get(), serviceName, SERVICE_QUERY_STATUS));
    if (!service.valid())
        return GetLastError();
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                              &needed))
        return GetLastError();
    // Any state other than running gives no usable process id, so only a running service counts.
    if (status.dwCurrentState != SERVICE_RUNNING || status.dwProcessId == 0)
        return ERROR_SERVICE_NOT_ACTIVE;
    *processId = status.dwProcessId;
    return ERROR_SUCCESS;
}

DWORD TransactServicePipe(const char* serviceName, const char* pipeName, const void* request, DWORD requestSize,
                          void* reply, DWORD replyCapacity, DWORD* replied, DWORD timeoutMs)
{
    *replied = 0;
    DWORD serviceProcess = 0;
    if (const DWORD error = GetServiceProcessId(serviceName, &serviceProcess); error != ERROR_SUCCESS)
        return error;
    DWORD error = ERROR_SUCCESS;
    ScopedKernelHandle pipe(OpenPipe(pipeName, timeoutMs, error));
    if (!pipe.valid())
        return error;
    ULONG serverProcess = 0;
    if (!GetNamedPipeServerProcessId(pipe.get(), &serverProcess))
        return GetLastError();
    if (serverProcess != serviceProcess) {
        SdkLog::Print(g_pProtocolLog, 0, "%s is served by process %lu, not by %s (process %lu): refused\n", pipeName,
                      static_cast<unsigned long>(serverProcess), serviceName,
                      static_cast<unsigned long>(serviceProcess));
        return ERROR_ACCESS_DENIED;
    }
    // TransactNamedPipe needs the handle in message read mode, and the client end opens in byte
    // mode.
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr))
        return GetLastError();
    // The request buffer is only read; const_cast fits the API's non-const parameter.
    if (!TransactNamedPipe(pipe.get(), const_cast<void*>(request), requestSize, reply, replyCapacity, replied, nullptr))
        return GetLastError();
    return ERROR_SUCCESS;
}
