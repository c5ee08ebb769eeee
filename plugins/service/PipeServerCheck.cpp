#include "PipeServerCheck.h"

#include <DebugPrint.h>

#include <winsvc.h>

namespace VMK {
namespace {

// The process the service runs in, 0 when it does not run or the manager cannot say.
DWORD serviceProcessId(const std::wstring& serviceName)
{
    DWORD processId = 0;
    if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
        if (SC_HANDLE service = OpenServiceW(manager, serviceName.c_str(), SERVICE_QUERY_STATUS)) {
            SERVICE_STATUS_PROCESS status{};
            DWORD needed = 0;
            if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                                     &needed) &&
                status.dwCurrentState == SERVICE_RUNNING)
                processId = status.dwProcessId;
            CloseServiceHandle(service);
        }
        CloseServiceHandle(manager);
    }
    return processId;
}

// False also when the process's account cannot be read.
bool runsAsLocalSystem(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return false;
    HANDLE token = nullptr;
    const bool opened = OpenProcessToken(process, TOKEN_QUERY, &token) != FALSE;
    CloseHandle(process);
    if (!opened)
        return false;
    alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD needed = 0;
    const bool read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &needed) != FALSE;
    CloseHandle(token);
    return read && IsWellKnownSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, WinLocalSystemSid);
}

} // namespace

bool IsServedByService(HANDLE pipe, const std::wstring& pipeName, const std::wstring& serviceName)
{
    ULONG server = 0;
    if (!GetNamedPipeServerProcessId(pipe, &server)) {
        DebugPrint(L"[ServicePlugin] the server of %s is unknown (%u): refused\n", pipeName.c_str(),
                   static_cast<unsigned>(GetLastError()));
        return false;
    }
    // The service runs as LocalSystem: that look spares asking the service manager at every exchange.
    // 0 is no process: it is what the manager names for a service that does not run.
    if (server != 0 && (runsAsLocalSystem(server) || server == serviceProcessId(serviceName)))
        return true;
    DebugPrint(L"[ServicePlugin] %s is served by process %u, neither %s nor a LocalSystem process: refused\n",
               pipeName.c_str(), static_cast<unsigned>(server), serviceName.c_str());
    return false;
}

} // namespace VMK
