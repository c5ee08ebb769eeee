// Handles to processes: OpenProcess, the image name and, through psapi, the modules.
#include "MachineProcesses.h"
#include "ProcessTokens.h"

#include "kernel/Kernel.h"

#include <psapi.h>

#include <sim/Desktop.h>
#include <sim/Machine.h>

#include <algorithm>
#include <cwchar>

namespace {

using win32::process::ProcessRecord;

// The process object keeps what it was opened on, as Windows keeps an ended process's image
// name while a handle is open.
class ProcessObject : public win32::kernel::Object {
public:
    // The record is a copy taken at open time, so the queries below answer from it even after the
    // process has ended.
    ProcessObject(ProcessRecord record, DWORD access) : record(std::move(record)), access(access) {}
    const ProcessRecord record;
    const DWORD access;
};

// Module handles of another process are its modules' load addresses: distinct values, image first.
constexpr uintptr_t kFirstModuleBase = 0x10000000;
constexpr uintptr_t kModuleStride = 0x10000;

HMODULE moduleHandle(size_t index)
{
    // Module i gets base 0x10000000 + i * 0x10000; for example, index 2 gives 0x10020000.
    // GetModuleFileNameExW maps handles back to indexes through this same function.
    return reinterpret_cast<HMODULE>(kFirstModuleBase + index * kModuleStride);
}

std::shared_ptr<ProcessObject> processFor(HANDLE handle)
{
    // The current-process pseudo handle is not in the kernel handle table, so each use builds a
    // fresh object with full access from the machine's own record.
    if (handle == GetCurrentProcess()) {
        if (auto own = win32::process::findProcess(GetCurrentProcessId()))
            return std::make_shared<ProcessObject>(std::move(*own), PROCESS_ALL_ACCESS);
    }
    return win32::kernel::objectAs<ProcessObject>(handle);
}

// The object when the handle carries one of the rights asked for; sets the last error otherwise.
std::shared_ptr<ProcessObject> processWith(HANDLE handle, DWORD anyOf, DWORD allOf = 0)
{
    auto process = processFor(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Refuses the handle when it carries none of anyOf or lacks any bit of allOf; for example,
    // EnumProcessModulesEx needs a query right together with PROCESS_VM_READ.
    if (!(process->access & anyOf) || (process->access & allOf) != allOf) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return process;
}

std::wstring nativePath(const std::wstring& path)
{
    // Only a drive-letter path is rewritten, and any drive letter maps to the same volume:
    // "C:\x\a.exe" becomes "\Device\HarddiskVolume1\x\a.exe".
    if (path.size() >= 2 && path[1] == L':')
        return L"\\Device\\HarddiskVolume1" + path.substr(2);
    return path;
}

} // namespace

HANDLE WINAPI OpenProcess(DWORD access, BOOL /*inheritHandle*/, DWORD processId)
{
    // The idle process is refused with ERROR_INVALID_PARAMETER before any lookup, while System
    // falls to the protected check below.
    if (processId == win32::process::kIdleProcessId) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto record = win32::process::findProcess(processId);
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (record->protectedProcess) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Full query rights include the limited ones, as on Windows.
    if (access & PROCESS_QUERY_INFORMATION)
        access |= PROCESS_QUERY_LIMITED_INFORMATION;
    // The new handle goes into the kernel table; the inherit flag is ignored.
    return win32::kernel::addHandle(std::make_shared<ProcessObject>(std::move(*record), access));
}

BOOL WINAPI OpenProcessToken(HANDLE handle, DWORD desiredAccess, PHANDLE token)
{
    if (!token) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *token = nullptr;
    const auto process = processWith(handle, PROCESS_QUERY_LIMITED_INFORMATION);
    if (!process)
        return FALSE;
    *token = win32::process::addTokenHandle(process->record.localSystem, desiredAccess);
    return TRUE;
}

DWORD WINAPI GetProcessId(HANDLE handle)
{
    const auto process = processWith(handle, PROCESS_QUERY_LIMITED_INFORMATION);
    return process ? process->record.id : 0;
}

BOOL WINAPI QueryFullProcessImageNameW(HANDLE handle, DWORD flags, LPWSTR buffer, PDWORD size)
{
    if (!buffer || !size || (flags & ~PROCESS_NAME_NATIVE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto process = processWith(handle, PROCESS_QUERY_LIMITED_INFORMATION);
    if (!process)
        return FALSE;
    // Pseudo processes have no image path, so the call fails for them even with the right access.
    if (process->record.imagePath.empty()) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    const std::wstring path = flags & PROCESS_NAME_NATIVE ? nativePath(process->record.imagePath)
                                                          : process->record.imagePath;
    // On entry, *size counts characters including the terminator; on success it becomes the length
    // without it. For example, a 10-character path needs *size of at least 11 and returns 10.
    if (path.size() + 1 > *size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wmemcpy(buffer, path.c_str(), path.size() + 1);
    *size = static_cast<DWORD>(path.size());
    return TRUE;
}

BOOL WINAPI EnumProcessModulesEx(HANDLE handle, HMODULE* modules, DWORD bytes, LPDWORD bytesNeeded, DWORD filter)
{
    // A zero byte count with null modules is allowed, which lets a caller ask only for
    // bytesNeeded.
    if (!bytesNeeded || filter > LIST_MODULES_ALL || (bytes && !modules)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto process = processWith(handle, PROCESS_QUERY_INFORMATION, PROCESS_VM_READ);
    if (!process)
        return FALSE;
    // This program is 32-bit: a 64-bit process's module list lies beyond what it can read.
    if (process->record.is64Bit) {
        SetLastError(ERROR_PARTIAL_COPY);
        return FALSE;
    }
    const size_t count = process->record.modules.size();
    *bytesNeeded = static_cast<DWORD>(count * sizeof(HMODULE));
    const size_t fits = std::min<size_t>(count, bytes / sizeof(HMODULE));
    for (size_t i = 0; i < fits; ++i)
        modules[i] = moduleHandle(i);
    return TRUE;
}

DWORD WINAPI GetModuleFileNameExW(HANDLE handle, HMODULE module, LPWSTR fileName, DWORD size)
{
    if (!fileName || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto process = processWith(handle, PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION,
                                     PROCESS_VM_READ);
    if (!process)
        return 0;
    // For a 64-bit process, only a null module (the image) can be answered.
    if (process->record.is64Bit && module) {
        SetLastError(ERROR_PARTIAL_COPY);
        return 0;
    }
    const std::vector<std::wstring>& modules = process->record.modules;
    size_t index = modules.size();
    // The handles are distinct, so at most one index matches.
    for (size_t i = 0; i < modules.size(); ++i) {
        if (moduleHandle(i) == module)
            index = i;
    }
    // A null module means the image, which is always at index 0.
    if (!module && !modules.empty())
        index = 0;
    if (index >= modules.size()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Cut to the buffer and terminated, as GetModuleFileNameW does.
    const std::wstring& path = modules[index];
    // size includes the terminator, so at most size - 1 characters are copied. A cut result still
    // returns its copied count, with ERROR_INSUFFICIENT_BUFFER set.
    const size_t copied = std::min<size_t>(path.size(), size - 1);
    std::wmemcpy(fileName, path.c_str(), copied);
    fileName[copied] = 0;
    if (copied < path.size())
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(copied);
}

BOOL WINAPI TerminateProcess(HANDLE handle, UINT /*exitCode*/)
{
    const auto process = processWith(handle, PROCESS_TERMINATE);
    if (!process)
        return FALSE;
    // The record's id is compared with this program's id, so a handle from OpenProcess on its own
    // id is refused here too.
    if (process->record.id == GetCurrentProcessId()) {
        // This program ends by its own way out, never through its process handle.
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    sim::Desktop& desktop = sim::Machine::current().component<sim::Desktop>();
    // The record dates from open time; a process that has since ended is no longer on the desktop
    // and is reported as access denied.
    if (!desktop.process(process->record.id)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    desktop.endProcess(process->record.id);
    return TRUE;
}
