// ShellExecuteW and ShellExecuteExW: the machine records what the program asked to open.
// Nothing is started; the answer is the one Windows gives for a request it carried out.
#include <shellapi.h>

#include <sim/ShellLaunches.h>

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
    info->hInstApp = kLaunched;
    // As for an address or a document that an already running program opens: no process.
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = nullptr;
    return TRUE;
}
