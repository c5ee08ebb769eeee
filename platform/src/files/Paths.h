#pragma once
// Windows paths of the machine: full paths as GetFullPathNameW makes them, the process's
// current folder, and the host file a path names on the machine's disk.
#include <windows.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <ctime>

namespace win32::files {

// Whether a host file counts as read-only on the machine: a file, never a folder, that its owner
// may not write.
inline bool isReadOnly(const struct stat& info)
{
    return !S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR);
}

// The full path: "C:\a\b" from any form (relative, drive-relative, rooted, "\\?\", forward
// slashes), with "." and ".." resolved and trailing dots and blanks of names dropped. A
// trailing backslash is kept. nullopt with a Windows error for forms the machine lacks
// (network and device paths) and empty input.
std::optional<std::wstring> fullPath(std::wstring_view path, DWORD& error);

// The current folder ("C:\dir", "C:\" for a root); the program's folder at start.
std::wstring currentDirectory();
void setCurrentDirectory(std::wstring path);

// A path resolved for a file operation.
struct Target {
    std::wstring path;           // full Windows path, without a trailing backslash
    std::filesystem::path host;  // the file or folder on the host disk (may not exist)
    bool trailingSlash = false;  // the caller named it as a folder
};
// wildcardsInName: the last name may hold '*' and '?' (FindFirstFile).
std::optional<Target> resolve(LPCWSTR path, DWORD& error, bool wildcardsInName = false);

// The Windows error for a failed host call (errno).
DWORD errorFromErrno(int error);
// ERROR_PATH_NOT_FOUND when the target's folder is missing, else `otherwise`.
DWORD missingError(const Target& target, DWORD otherwise = ERROR_FILE_NOT_FOUND);
// The Windows error for a host call that failed (errno) to make or reach `target`: a folder on
// the way that is missing, also one whose name is too long for the host to hold, is
// ERROR_PATH_NOT_FOUND; the target's own name too long for the host is ERROR_FILENAME_EXCED_RANGE;
// a missing target `missing`.
DWORD hostError(const Target& target, int error, DWORD missing = ERROR_FILE_NOT_FOUND);

// Machine time as a FILETIME, and a host time as one.
FILETIME machineFileTime();
FILETIME fileTimeFromHost(const struct timespec& time);

} // namespace win32::files

namespace win32::files {

// Copies text with its terminator to a buffer of `size` characters. Answers the length
// without the terminator, or, when it does not fit, the size needed with the terminator.
DWORD copyOut(const std::wstring& text, LPWSTR buffer, DWORD size);

} // namespace win32::files
