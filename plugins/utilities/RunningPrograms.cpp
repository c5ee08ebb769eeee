/*
 * Walks a Toolhelp process snapshot and matches each entry's executable file name. lastNamed
 * compares with case and keeps overwriting its result, so the last match wins; terminateAllNamed
 * ignores case and ends each match it can open. closeFirstWindowOf works from a process id
 * instead, scanning top-level windows in EnumWindows order. Nothing is cached, and each call takes
 * a fresh snapshot or enumeration.
 */
#include "RunningPrograms.h"

#include <DebugPrint.h>

#include <tlhelp32.h>

#include <cwchar>
#include <functional>

namespace VMK {
namespace {

// Calls `visit` for each entry of a snapshot of `flags` after the first; false when the list
// could not be read.
bool forEachProcessAfterTheFirst(DWORD flags, const std::function<void(const PROCESSENTRY32W&)>& visit)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(flags, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        DebugPrint(L"[SystemUitilitesPlugin] no process list: %lu\n", GetLastError());
        return false;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    if (Process32FirstW(snapshot, &entry)) {
        // Process32NextW runs before each visit, so the entry filled by Process32FirstW is never
        // passed on.
        while (Process32NextW(snapshot, &entry))
            visit(entry);
    }
    CloseHandle(snapshot);
    return true;
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findFirstWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    // If the owner cannot be read it stays 0, which matches no search because closeFirstWindowOf
    // rejects id 0.
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId)
        return TRUE;
    search->found = window;
    // Returning FALSE stops EnumWindows at the first window of the process.
    return FALSE;
}

} // namespace

DWORD RunningPrograms::lastNamed(const wchar_t* exeName)
{
    DWORD found = 0;
    forEachProcessAfterTheFirst(TH32CS_SNAPPROCESS, [&](const PROCESSENTRY32W& entry) {
        if (std::wcscmp(entry.szExeFile, exeName) == 0)
            found = entry.th32ProcessID;
    });
    return found;
}

int RunningPrograms::terminateAllNamed(const wchar_t* exeName)
{
    int terminated = 0;
    forEachProcessAfterTheFirst(TH32CS_SNAPALL, [&](const PROCESSENTRY32W& entry) {
        if (_wcsicmp(entry.szExeFile, exeName) != 0)
            return;
        // A process that cannot be opened is logged and skipped, and the walk goes on to the next
        // entry.
        const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
        if (process == nullptr) {
            DebugPrint(L"[SystemUitilitesPlugin] process %lu not opened: %lu\n", entry.th32ProcessID, GetLastError());
            return;
        }
        if (TerminateProcess(process, 0))
            ++terminated;
        else
            DebugPrint(L"[SystemUitilitesPlugin] process %lu not ended: %lu\n", entry.th32ProcessID, GetLastError());
        CloseHandle(process);
    });
    return terminated;
}

bool RunningPrograms::closeFirstWindowOf(DWORD processId)
{
    if (processId == 0)
        return false;
    WindowSearch search{processId, nullptr};
    EnumWindows(findFirstWindow, reinterpret_cast<LPARAM>(&search));
    // EnumWindows returns FALSE when the callback stops it, so only found tells whether a window
    // was seen.
    return search.found != nullptr && PostMessageW(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
}

} // namespace VMK
