// ShellExecuteW and ShellExecuteExW: the machine records what the program asked to open, and
// ShellExecuteExW starts a program file of the disk as a simulated program's process. Addresses
// and documents have nothing to open them: the answer is the one Windows gives for a request
// it carried out.
#include <shellapi.h>

#include "NoCasePrefix.h"

#include <sim/Desktop.h>
#include <sim/ShellLaunches.h>
#include <sim/SystemProfile.h>
#include <sim/Text.h>

namespace {

// Any value above 32 means success to a caller of ShellExecuteW.
const HINSTANCE kLaunched = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(42));

std::wstring text(LPCWSTR value)
{
    return value ? value : L"";
}

void record(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show)
{
    sim::ShellLaunch launch;
    launch.owner = reinterpret_cast<uintptr_t>(owner);
    launch.verb = text(verb);
    launch.file = text(file);
    launch.parameters = text(parameters);
    launch.directory = text(directory);
    launch.show = show;
    sim::Machine::current().component<sim::ShellLaunches>().record(std::move(launch));
}

using win32::shell::startsWithNoCase;

// A full path of a program file (C:\Windows\notepad.exe), which the shell starts.
bool isProgramPath(const std::wstring& file)
{
    return file.size() > 6 && file[1] == L':' && file[2] == L'\\' && startsWithNoCase(file.substr(file.size() - 4), L".exe");
}

// The file a 32-bit program reaches on 64-bit Windows: its "System32" is the 32-bit system
// folder, and "Sysnative" the real System32.
std::wstring redirected(const std::wstring& path)
{
    const sim::SystemProfile& profile = sim::Machine::current().component<sim::SystemProfile>();
    if (!profile.wow64())
        return path;
    const std::wstring windows = profile.folder(sim::KnownFolder::Windows);
    const std::wstring system32 = windows + L"\\System32\\";
    const std::wstring sysnative = windows + L"\\Sysnative\\";
    if (startsWithNoCase(path, sysnative))
        return system32 + path.substr(sysnative.size());
    if (startsWithNoCase(path, system32))
        return windows + L"\\SysWOW64\\" + path.substr(system32.size());
    return path;
}

} // namespace

HINSTANCE WINAPI ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                               INT show)
{
    if (!file || !*file) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(SE_ERR_FNF));
    }
    record(owner, verb, file, parameters, directory, show);
    return kLaunched;
}

BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!info->lpFile || !*info->lpFile) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(SE_ERR_FNF));
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    record(info->hwnd, info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, info->nShow);
    if (isProgramPath(info->lpFile)) {
        const auto process =
            sim::Machine::current().component<sim::Desktop>().launchProgramFile(redirected(info->lpFile));
        if (!process) {
            info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(SE_ERR_FNF));
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        info->hInstApp = kLaunched;
        if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
            info->hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, *process);
        return TRUE;
    }
    info->hInstApp = kLaunched;
    // As for an address or a document that an already running program opens: no process.
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = nullptr;
    return TRUE;
}
