// Loading libraries, finding entry points and naming modules.
#include "ModuleTable.h"

#include <sim/Text.h>

using win32::modules::ModuleTable;

// The file handle must be null; any other handle is refused before the module table is consulted.
// The table reports its failure code through `error`, and that code becomes the thread's last
// error only when no module comes back.
HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags)
{
    if (!fileName || file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD error = ERROR_SUCCESS;
    const HMODULE module = ModuleTable::current().load(fileName, flags, error);
    if (!module)
        SetLastError(error);
    return module;
}

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName)
{
    return LoadLibraryExW(fileName, nullptr, 0);
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The narrow name is converted from UTF-8, not from the ANSI code page, and then goes through
    // the wide loader with no flags.
    return LoadLibraryExW(sim::fromUtf8(fileName).c_str(), nullptr, 0);
}

BOOL WINAPI FreeLibrary(HMODULE module)
{
    if (!ModuleTable::current().release(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName)
{
    const auto found = ModuleTable::current().find(module);
    if (!found) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Entry points are found by name only: the machine's libraries export no ordinals.
    if (!procName || IS_INTRESOURCE(procName) || !found->entries) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // The name is looked up in the module's own entry table. A module that loads with an empty
    // table still fails here with ERROR_PROC_NOT_FOUND rather than failing to load.
    const auto entry = found->entries->find(procName);
    if (entry == found->entries->end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(entry->second);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName)
{
    // A null name returns the program's handle without consulting the table, so this case never
    // fails or sets an error.
    if (!moduleName)
        return ModuleTable::kProgram;
    const HMODULE module = ModuleTable::current().findLoaded(moduleName);
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName)
{
    return moduleName ? GetModuleHandleW(sim::fromUtf8(moduleName).c_str()) : ModuleTable::kProgram;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    const auto found = ModuleTable::current().find(module);
    if (!found) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::wstring& path = found->path;
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A 10-character path with size 8 copies 7 characters and a terminator and returns 8, the full
    // buffer size, which signals truncation. With size 11 the path fits and the call returns 10.
    if (path.size() + 1 > size) {
        // Truncated and terminated, as Windows does since Vista.
        std::copy(path.begin(), path.begin() + (size - 1), fileName);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(path.begin(), path.end(), fileName);
    fileName[path.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}
