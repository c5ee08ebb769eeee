// Toolhelp snapshots: the machine's process list as it was when the snapshot was taken.
#include "MachineProcesses.h"

#include "kernel/Kernel.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <mutex>

namespace {

// Holds the list copied when the snapshot was taken, so processes started or ended later do not
// appear.
class SnapshotObject : public win32::kernel::Object {
public:
    explicit SnapshotObject(std::vector<win32::process::ProcessRecord> processes) : processes(std::move(processes)) {}
    const std::vector<win32::process::ProcessRecord> processes;
    // Guards next, so that calls on the same handle from several threads each get a distinct
    // entry.
    std::mutex mutex;
    size_t next = 0; // the entry Process32NextW gives
};

BOOL fill(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first)
{
    const auto object = win32::kernel::objectAs<SnapshotObject>(snapshot);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // dwSize must cover at least the wide structure; a larger one is kept as is.
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    std::lock_guard guard(object->mutex);
    // First resets the cursor, so a caller can restart the enumeration on the same snapshot.
    if (first)
        object->next = 0;
    if (object->next >= object->processes.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const win32::process::ProcessRecord& process = object->processes[object->next++];
    // The caller's dwSize survives the zeroing; every field not set below stays zero.
    const DWORD size = entry->dwSize;
    *entry = PROCESSENTRY32W{};
    entry->dwSize = size;
    entry->th32ProcessID = process.id;
    entry->cntThreads = 1;
    entry->pcPriClassBase = 8; // normal priority
    // Names are cut to MAX_PATH - 1 characters, so the terminator always fits.
    const size_t copied = std::min<size_t>(process.exeName.size(), MAX_PATH - 1);
    std::wmemcpy(entry->szExeFile, process.exeName.c_str(), copied);
    entry->szExeFile[copied] = 0;
    return TRUE;
}

} // namespace

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD /*processId*/)
{
    // Only a process snapshot is supported, and the process id argument is ignored.
    if (!(flags & TH32CS_SNAPPROCESS)) {
        // Heaps, threads and modules of a snapshot are not kept on this machine.
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    return win32::kernel::addHandle(std::make_shared<SnapshotObject>(win32::process::machineProcesses()));
}

BOOL WINAPI Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return fill(snapshot, entry, true);
}

BOOL WINAPI Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return fill(snapshot, entry, false);
}
