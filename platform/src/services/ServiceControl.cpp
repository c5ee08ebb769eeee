// The service control manager over the machine's services. A standard user may connect to
// the manager and, on a service, query it, interrogate it and send it user-defined control
// codes (what Windows grants interactive users by default); other rights need an elevated
// program.
#include <windows.h>
#include "kernel/LastError.h"
#include <winsvc.h>

#include <sim/Machine.h>
#include <sim/Services.h>
#include <sim/SystemProfile.h>
#include <sim/Text.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

using win32::kernel::failed;

namespace {

// Rights a non-elevated caller may ask of the manager; any bit outside this set in the desired
// access needs elevation.
constexpr DWORD kStandardManagerRights =
    SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS | GENERIC_READ;
// Rights a non-elevated caller may ask of a service; for example, SERVICE_START in the desired
// access makes openService fail with ERROR_ACCESS_DENIED unless the profile is elevated.
constexpr DWORD kStandardServiceRights = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS |
                                         SERVICE_INTERROGATE | SERVICE_USER_DEFINED_CONTROL | READ_CONTROL;
// Inclusive range of codes ControlService treats as user-defined; 127 and 256 both fall outside it
// and are refused as invalid controls.
constexpr DWORD kFirstUserControl = 128;
constexpr DWORD kLastUserControl = 255;

// One open handle: manager is true for a handle from OpenSCManager, and access is the desired
// access exactly as requested, checked bit by bit later in serviceWith.
struct ServiceHandle {
    bool manager;
    DWORD access;
    std::wstring service; // empty for the manager
};

// Process-wide table shared by manager and service handles; the handle value itself is the key, so
// handles stay valid across threads.
struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, ServiceHandle> handles;
    // Handle values start here and grow by 4 on each open, so a closed handle's value does not
    // come back.
    uintptr_t next = 0x00E00004;
};

// Allocated once and never deleted, so it is not destroyed at static destruction and stays usable
// by calls made during process exit.
HandleTable& table()
{
    static auto* instance = new HandleTable;
    return *instance;
}

SC_HANDLE add(ServiceHandle handle)
{
    std::lock_guard lock(table().mutex);
    const uintptr_t value = table().next;
    table().next += 4;
    table().handles.emplace(value, std::move(handle));
    return reinterpret_cast<SC_HANDLE>(value);
}

// Answers a copy of the entry, so the caller keeps working with it after the lock is released even
// if another thread closes the handle meanwhile.
std::optional<ServiceHandle> lookUp(SC_HANDLE handle)
{
    std::lock_guard lock(table().mutex);
    const auto found = table().handles.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table().handles.end())
        return std::nullopt;
    return found->second;
}

sim::Services& services()
{
    return sim::Machine::current().component<sim::Services>();
}

bool elevated()
{
    return sim::Machine::current().component<sim::SystemProfile>().elevated();
}

SC_HANDLE fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// Empty, "." and "\\." name this machine; otherwise a leading "\\" is stripped and the rest
// compared case-insensitively with the computer name, so "\\HOST" matches a computer named host. A
// failing GetComputerNameW counts as another machine.
bool isThisMachine(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"\\\\.")
        return true;
    const std::wstring bare = name.starts_with(L"\\\\") ? name.substr(2) : name;
    wchar_t computer[64] = {};
    DWORD size = 64;
    return GetComputerNameW(computer, &size) && sim::equalsNoCase(bare, computer);
}

SC_HANDLE openManager(const std::wstring& machine, const std::wstring& database, DWORD access)
{
    if (!isThisMachine(machine))
        return fail(RPC_S_SERVER_UNAVAILABLE);
    if (!database.empty() && !sim::equalsNoCase(database, SERVICES_ACTIVE_DATABASEW))
        return fail(ERROR_INVALID_NAME);
    // A machine whose services refuse the manager denies every open, elevated or not; otherwise
    // rights beyond the standard set pass only when elevated.
    if (((access & ~kStandardManagerRights) && !elevated()) || services().managerRefused())
        return fail(ERROR_ACCESS_DENIED);
    return add({true, access, {}});
}

// Checks run in order: manager handle, name, existence, rights. So a missing service reports
// ERROR_SERVICE_DOES_NOT_EXIST even when its rights would also be refused, and a service handle
// passed as the manager is ERROR_INVALID_HANDLE.
SC_HANDLE openService(SC_HANDLE manager, const std::wstring& name, DWORD access)
{
    const std::optional<ServiceHandle> owner = lookUp(manager);
    if (!owner || !owner->manager)
        return fail(ERROR_INVALID_HANDLE);
    if (name.empty())
        return fail(ERROR_INVALID_NAME);
    if (!services().status(name))
        return fail(ERROR_SERVICE_DOES_NOT_EXIST);
    if ((access & ~kStandardServiceRights) && !elevated())
        return fail(ERROR_ACCESS_DENIED);
    return add({false, access, name});
}

// Builds the status from running alone: a running service reports SERVICE_RUNNING and accepts only
// stop, anything else SERVICE_STOPPED with no controls; checkpoint, wait hint, exit codes and
// flags stay zero.
SERVICE_STATUS_PROCESS statusOf(const sim::Services::Status& status)
{
    SERVICE_STATUS_PROCESS record{};
    record.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    record.dwCurrentState = status.running ? SERVICE_RUNNING : SERVICE_STOPPED;
    record.dwControlsAccepted = status.running ? SERVICE_ACCEPT_STOP : 0;
    record.dwProcessId = status.processId;
    return record;
}

// The service a handle opened with `right`, or the error that stops the call.
std::optional<std::wstring> serviceWith(SC_HANDLE handle, DWORD right, DWORD& error)
{
    const std::optional<ServiceHandle> opened = lookUp(handle);
    if (!opened || opened->manager) {
        error = ERROR_INVALID_HANDLE;
        return std::nullopt;
    }
    // GENERIC_ALL in the opened access grants every right; any other right must have been asked
    // for by its own bit.
    if (!(opened->access & right) && !(opened->access & GENERIC_ALL)) {
        error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    return opened->service;
}

} // namespace

SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD desiredAccess)
{
    return openManager(machineName ? machineName : L"", databaseName ? databaseName : L"", desiredAccess);
}

SC_HANDLE WINAPI OpenSCManagerA(LPCSTR machineName, LPCSTR databaseName, DWORD desiredAccess)
{
    return openManager(machineName ? sim::fromUtf8(machineName) : L"", databaseName ? sim::fromUtf8(databaseName) : L"",
                       desiredAccess);
}

SC_HANDLE WINAPI OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess)
{
    return openService(manager, serviceName ? serviceName : L"", desiredAccess);
}

SC_HANDLE WINAPI OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD desiredAccess)
{
    return openService(manager, serviceName ? sim::fromUtf8(serviceName) : L"", desiredAccess);
}

BOOL WINAPI ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status)
{
    if (!status)
        return failed(ERROR_INVALID_PARAMETER);
    // Only 128 to 255 and SERVICE_CONTROL_INTERROGATE pass; for example SERVICE_CONTROL_STOP (1)
    // fails here before the handle is even looked at.
    const bool userControl = control >= kFirstUserControl && control <= kLastUserControl;
    if (!userControl && control != SERVICE_CONTROL_INTERROGATE)
        return failed(ERROR_INVALID_SERVICE_CONTROL);
    DWORD error = ERROR_SUCCESS;
    // The right required follows the control: SERVICE_USER_DEFINED_CONTROL for a user code,
    // SERVICE_INTERROGATE for interrogate.
    const auto name =
        serviceWith(service, userControl ? SERVICE_USER_DEFINED_CONTROL : SERVICE_INTERROGATE, error);
    if (!name)
        return failed(error);
    const std::optional<sim::Services::Status> current = services().status(*name);
    if (!current || !current->running)
        return failed(ERROR_SERVICE_NOT_ACTIVE);
    // Interrogate only reports; a user code is handed to the machine, and its refusal is reported
    // as not active.
    if (userControl && !services().control(*name, control))
        return failed(ERROR_SERVICE_NOT_ACTIVE);
    // The status returned is the one read before the control was sent.
    const SERVICE_STATUS_PROCESS record = statusOf(*current);
    // SERVICE_STATUS is the leading part of SERVICE_STATUS_PROCESS, so copying just its size fills
    // the caller's smaller record.
    std::memcpy(status, &record, sizeof(SERVICE_STATUS));
    return TRUE;
}

BOOL WINAPI QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status)
{
    if (!status)
        return failed(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    const auto name = serviceWith(service, SERVICE_QUERY_STATUS, error);
    if (!name)
        return failed(error);
    // A service gone since it was opened is reported from a default-constructed Status rather than
    // failing.
    const SERVICE_STATUS_PROCESS record = statusOf(services().status(*name).value_or(sim::Services::Status{}));
    std::memcpy(status, &record, sizeof(SERVICE_STATUS));
    return TRUE;
}

BOOL WINAPI QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE infoLevel, LPBYTE buffer, DWORD bufferSize,
                                 LPDWORD bytesNeeded)
{
    if (infoLevel != SC_STATUS_PROCESS_INFO)
        return failed(ERROR_INVALID_LEVEL);
    DWORD error = ERROR_SUCCESS;
    const auto name = serviceWith(service, SERVICE_QUERY_STATUS, error);
    if (!name)
        return failed(error);
    // The size is stored before the buffer check, so a call with a null buffer learns
    // sizeof(SERVICE_STATUS_PROCESS) and fails with ERROR_INSUFFICIENT_BUFFER.
    if (!bytesNeeded)
        return failed(ERROR_INVALID_ADDRESS);
    *bytesNeeded = sizeof(SERVICE_STATUS_PROCESS);
    if (!buffer || bufferSize < sizeof(SERVICE_STATUS_PROCESS))
        return failed(ERROR_INSUFFICIENT_BUFFER);
    const SERVICE_STATUS_PROCESS record = statusOf(services().status(*name).value_or(sim::Services::Status{}));
    std::memcpy(buffer, &record, sizeof record);
    return TRUE;
}

// Closes either kind of handle; closing a manager leaves services opened through it valid, since
// the table keeps no link between them. A second close of the same value fails with
// ERROR_INVALID_HANDLE.
BOOL WINAPI CloseServiceHandle(SC_HANDLE handle)
{
    std::lock_guard lock(table().mutex);
    if (!table().handles.erase(reinterpret_cast<uintptr_t>(handle)))
        return failed(ERROR_INVALID_HANDLE);
    return TRUE;
}
