// Paths: the full form of a path, its long form, the current folder, and the folders of Windows.
#include "Paths.h"

#include <sim/Disk.h>
#include <sim/Machine.h>
#include <sim/SystemProfile.h>
#include <sim/Text.h>

#include <sys/stat.h>

#include <algorithm>
#include <cwchar>

using namespace win32::files;

namespace {

std::wstring folder(sim::KnownFolder which)
{
    return sim::Machine::current().component<sim::SystemProfile>().folder(which);
}

} // namespace

DWORD WINAPI GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart)
{
    DWORD error = ERROR_SUCCESS;
    // Null input is refused with ERROR_INVALID_PARAMETER; otherwise the error fullPath reports is
    // passed on.
    const auto full = fileName ? fullPath(fileName, error) : std::nullopt;
    if (!full) {
        SetLastError(fileName ? error : ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD result = copyOut(*full, buffer, size);
    // The file part is only set when the path was copied. It points just after the last backslash,
    // or is null when the full path ends with one, as "C:\dir\" does.
    if (filePart && result < size) {
        const size_t name = full->rfind(L'\\') + 1;
        *filePart = name < full->size() ? buffer + name : nullptr;
    }
    return result;
}

// Each name of the path that is a short name becomes the long name it stands for; the others,
// and the path's form (relative or full, its separators), stay as written. Every file and folder
// the path names must exist.
DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size)
{
    if (!shortPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring given = shortPath;
    if (given.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    // What names no file: the "\\?\" prefix and the drive.
    size_t at = given.rfind(L"\\\\?\\", 0) == 0 ? 4 : 0;
    // The drive is found by its colon alone, so "\\?\C:\x" keeps "\\?\C:" as written and the walk
    // starts at the backslash.
    if (given.size() >= at + 2 && given[at + 1] == L':')
        at += 2;
    std::wstring result = given.substr(0, at);
    const sim::Disk& disk = sim::Machine::current().component<sim::Disk>();
    while (at < given.size()) {
        if (given[at] == L'\\' || given[at] == L'/') {
            result += given[at++];
            continue;
        }
        const size_t end = std::min(given.find_first_of(L"\\/", at), given.size());
        const std::wstring name = given.substr(at, end - at);
        at = end;
        if (name == L"." || name == L"..") {
            result += name;
            continue;
        }
        DWORD error = ERROR_SUCCESS;
        // Each prefix up to the current name is looked up on the disk. A missing folder on the way
        // fails with ERROR_PATH_NOT_FOUND, and only a missing last name fails with
        // ERROR_FILE_NOT_FOUND.
        const auto full = fullPath(given.substr(0, end), error);
        const auto onDisk = full ? disk.nameOnDisk(*full) : std::nullopt;
        if (!onDisk) {
            SetLastError(end == given.size() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
            return 0;
        }
        // A name that matches the disk's name apart from case keeps its spelling; any other name
        // is replaced by the disk's name.
        result += sim::equalsNoCase(name, *onDisk) ? name : *onDisk;
    }
    return copyOut(result, longPath, size);
}

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    return copyOut(currentDirectory(), buffer, size);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path)
{
    DWORD error = ERROR_SUCCESS;
    const auto target = resolve(path, error);
    if (!target) {
        SetLastError(error);
        return FALSE;
    }
    struct stat info{};
    // A failed stat reports ERROR_PATH_NOT_FOUND when the parent folder is missing too, and
    // ERROR_FILE_NOT_FOUND otherwise.
    if (::stat(target->host.c_str(), &info) != 0) {
        SetLastError(missingError(*target));
        return FALSE;
    }
    if (!S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    setCurrentDirectory(target->path.size() == 2 ? target->path + L"\\" : target->path);
    return TRUE;
}

DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer)
{
    // The temp folder is answered with a trailing backslash, so its length is one more than the
    // folder's.
    return copyOut(folder(sim::KnownFolder::Temp) + L"\\", buffer, size);
}

UINT WINAPI GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName)
{
    if (!path || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring base(path);
    if (!base.empty() && base.back() != L'\\')
        base += L'\\';
    // Only the first three characters of the prefix are used; a null prefix adds none.
    base += std::wstring(prefix ? prefix : L"").substr(0, 3);
    auto nameFor = [&](UINT number) {
        wchar_t hex[8];
        // The number's low 16 bits go in upper-case hex without leading zeros. For example, unique
        // 0x12345 with path "C:\t" and prefix "abcd" names "C:\t\abc2345.tmp".
        std::swprintf(hex, 8, L"%X", number & 0xFFFF);
        return base + hex + L".tmp";
    };
    if (unique != 0) {
        const std::wstring name = nameFor(unique);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        wcscpy(tempFileName, name.c_str());
        // With a caller's number nothing is created or checked on disk; the answer is that number
        // cut to 16 bits.
        return unique & 0xFFFF;
    }
    // Numbers are tried from one that changes with time, and the file is created to claim the name.
    const UINT start = static_cast<UINT>(GetTickCount()) & 0xFFFF;
    for (UINT step = 0; step < 0x10000; ++step) {
        // 0 is never used, as a zero answer means failure; wrapping past 0xFFFF gives 1 instead.
        const UINT number = ((start + step) & 0xFFFF) ? (start + step) & 0xFFFF : 1;
        const std::wstring name = nameFor(number);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // CREATE_NEW with no sharing fails with ERROR_FILE_EXISTS on a taken name, which moves on
        // to the next number. Any other failure ends the search and leaves CreateFileW's error
        // set.
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            wcscpy(tempFileName, name.c_str());
            return number;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            return 0;
    }
    // Every one of the 65536 numbers was taken.
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    return copyOut(folder(sim::KnownFolder::Windows), buffer, size);
}

UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    return copyOut(folder(sim::KnownFolder::System), buffer, size);
}
