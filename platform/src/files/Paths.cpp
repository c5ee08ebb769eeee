/*
 * Turns Windows paths in any form into full "C:\a\b" paths, checks their names, and maps them to
 * host files through the machine's Disk. The current folder is process state guarded by a mutex
 * and bound to the Machine it was read for, so a different machine starts again from its program's
 * folder. resolve() builds on fullPath(), which builds on currentDirectory(). The remaining
 * helpers turn errno values into Windows errors and machine or host times into FILETIMEs.
 */
#include "Paths.h"

#include <sim/Disk.h>
#include <sim/Machine.h>
#include <sim/SystemProfile.h>

#include <cerrno>
#include <cwctype>
#include <mutex>
#include <vector>

namespace win32::files {
namespace {

// FILETIME counts 100-nanosecond units from 1601; this is that count at the Unix epoch, added to
// every converted time.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;
// Windows refuses longer paths even in the "\\?\" form.
constexpr size_t kMaxPathLength = 32767;

struct CurrentFolder {
    std::mutex mutex;
    const sim::Machine* machine = nullptr;
    std::wstring path;
};

CurrentFolder& currentFolder()
{
    static CurrentFolder* instance = new CurrentFolder;
    return *instance;
}

std::vector<std::wstring> splitNames(std::wstring_view text)
{
    std::vector<std::wstring> names;
    size_t start = 0;
    // Splits on backslashes only and keeps empty names: "\a\\b\" gives "", "a", "", "b", "", and
    // an empty text gives one empty name.
    while (start <= text.size()) {
        size_t end = text.find(L'\\', start);
        if (end == std::wstring_view::npos)
            end = text.size();
        names.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

void applyNames(std::vector<std::wstring>& out, std::wstring_view text)
{
    for (std::wstring name : splitNames(text)) {
        if (name.empty() || name == L".")
            continue;
        if (name == L"..") {
            if (!out.empty())
                out.pop_back(); // never above the drive's root
            continue;
        }
        // Trailing dots and blanks are dropped, so "b. ." becomes "b". A name of only dots such as
        // "..." becomes empty and is skipped.
        while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
            name.pop_back();
        if (!name.empty())
            out.push_back(std::move(name));
    }
}

// NTFS's limit for one name, in UTF-16 units.
constexpr size_t kMaxNameUnits = 255;

bool validName(const std::wstring& name, bool wildcards)
{
    size_t units = 0;
    for (wchar_t c : name)
        units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    if (units > kMaxNameUnits)
        return false;
    for (wchar_t c : name) {
        // Control characters and < > : " | are always refused; * and ? are refused unless
        // wildcards is set.
        if (c < 32 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|')
            return false;
        if (!wildcards && (c == L'*' || c == L'?'))
            return false;
    }
    return true;
}

} // namespace

std::wstring currentDirectory()
{
    CurrentFolder& current = currentFolder();
    sim::Machine& machine = sim::Machine::current();
    std::lock_guard guard(current.mutex);
    // The state belongs to the machine that last read it; a different current Machine resets it.
    if (current.machine != &machine) {
        // A new boot starts in the program's folder.
        current.machine = &machine;
        const std::wstring& program = machine.component<sim::SystemProfile>().programPath();
        // The folder is the program path up to its last backslash: "C:\apps\tool.exe" gives
        // "C:\apps", and "C:\tool.exe" gives "C:", which becomes "C:\".
        current.path = program.substr(0, program.rfind(L'\\'));
        if (current.path.size() == 2)
            current.path += L'\\';
    }
    return current.path;
}

void setCurrentDirectory(std::wstring path)
{
    currentDirectory(); // binds the state to this machine first
    CurrentFolder& current = currentFolder();
    std::lock_guard guard(current.mutex);
    current.path = std::move(path);
}

std::optional<std::wstring> fullPath(std::wstring_view input, DWORD& error)
{
    if (input.empty()) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    std::wstring path(input);
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    // After slashes become backslashes, "\\?\" is stripped and the rest is treated as any other
    // path. "\\?\UNC\", "\\.\" and other "\\" paths are refused.
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        path.erase(0, 4);
        if (path.rfind(L"UNC\\", 0) == 0) {
            error = ERROR_BAD_NETPATH;
            return std::nullopt;
        }
    } else if (path.rfind(L"\\\\.\\", 0) == 0) {
        error = ERROR_PATH_NOT_FOUND; // devices are not files of this machine
        return std::nullopt;
    } else if (path.rfind(L"\\\\", 0) == 0) {
        error = ERROR_BAD_NETPATH;
        return std::nullopt;
    }

    const std::wstring current = currentDirectory();
    wchar_t drive = current[0];
    std::vector<std::wstring> names;
    std::wstring_view rest = path;
    if (path.size() >= 2 && path[1] == L':' && std::iswalpha(static_cast<wint_t>(path[0])) && path[0] < 0x80) {
        drive = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(path[0])));
        rest.remove_prefix(2);
        if (rest.empty() || rest.front() != L'\\') {
            // "C:name" is relative to the current folder when that is on drive C.
            if (static_cast<wchar_t>(std::towupper(static_cast<wint_t>(current[0]))) == drive)
                applyNames(names, std::wstring_view(current).substr(2));
        }
    } else if (!path.empty() && path.front() == L'\\') {
        drive = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(current[0])));
    } else {
        // A relative path starts from the current folder's names. With current "C:\work",
        // "..\a\b.\" leaves work, then ".." pops it and a and b follow; the trailing backslash
        // makes "C:\a\b\".
        applyNames(names, std::wstring_view(current).substr(2));
    }
    applyNames(names, rest);

    std::wstring result{drive, L':', L'\\'};
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            result += L'\\';
        result += names[i];
    }
    // The trailing backslash is only added past the root, so "C:\" never becomes "C:\\".
    if (!names.empty() && path.back() == L'\\')
        result += L'\\';
    if (result.size() > kMaxPathLength) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return std::nullopt;
    }
    return result;
}

std::optional<Target> resolve(LPCWSTR path, DWORD& error, bool wildcardsInName)
{
    if (!path) {
        error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    auto full = fullPath(path, error);
    if (!full)
        return std::nullopt;
    Target target;
    // The root "C:\" keeps its backslash and is not marked as named as a folder.
    target.trailingSlash = full->size() > 3 && full->back() == L'\\';
    if (target.trailingSlash)
        full->pop_back();
    const std::vector<std::wstring> names = splitNames(std::wstring_view(*full).substr(3));
    for (size_t i = 0; i < names.size(); ++i) {
        // The root alone yields one empty name, which is passed over; wildcards are allowed in the
        // last name only.
        if (!names[i].empty() && !validName(names[i], wildcardsInName && i + 1 == names.size())) {
            error = ERROR_INVALID_NAME;
            return std::nullopt;
        }
    }
    const auto host = sim::Machine::current().component<sim::Disk>().hostPath(*full);
    if (!host) {
        error = ERROR_PATH_NOT_FOUND; // a drive the machine does not have
        return std::nullopt;
    }
    target.path = std::move(*full);
    target.host = *host;
    return target;
}

DWORD errorFromErrno(int error)
{
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    // EISDIR and EROFS read as access denied, like EACCES and EPERM; any errno not listed becomes
    // ERROR_GEN_FAILURE.
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBUSY: return ERROR_BUSY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD missingError(const Target& target, DWORD otherwise)
{
    std::error_code ignored;
    // Only the host parent folder is checked; an error while checking counts as no folder.
    return std::filesystem::is_directory(target.host.parent_path(), ignored) ? otherwise : ERROR_PATH_NOT_FOUND;
}

DWORD hostError(const Target& target, int error, DWORD missing)
{
    if (error == ENOENT)
        return missingError(target, missing);
    // A name too long for the host is ERROR_FILENAME_EXCED_RANGE when its folder exists, and is
    // reported as path not found otherwise.
    if (error == ENAMETOOLONG)
        return missingError(target, ERROR_FILENAME_EXCED_RANGE);
    return errorFromErrno(error);
}

FILETIME machineFileTime()
{
    // Milliseconds times 10000 give 100-nanosecond units; the FILETIME holds the low 32 bits, then
    // the high.
    const uint64_t value = static_cast<uint64_t>(sim::Machine::current().clock().unixMs()) * 10000 + kFileTimeOf1970;
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

FILETIME fileTimeFromHost(const struct timespec& time)
{
    const uint64_t value =
        static_cast<uint64_t>(time.tv_sec) * 10000000 + static_cast<uint64_t>(time.tv_nsec) / 100 + kFileTimeOf1970;
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

} // namespace win32::files

namespace win32::files {

DWORD copyOut(const std::wstring& text, LPWSTR buffer, DWORD size)
{
    // A null buffer, or one too small, answers the size needed with the terminator. "C:\" with
    // size 3 answers 4; with size 4 it is copied and the answer is 3.
    if (!buffer || text.size() + 1 > size)
        return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

} // namespace win32::files
