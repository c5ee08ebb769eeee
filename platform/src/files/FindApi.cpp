// Listing folders: FindFirstFileW, FindNextFileW, FindClose.
#include "Paths.h"
#include "Wildcard.h"

#include "kernel/Kernel.h"

#include <sim/Text.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

using namespace win32::files;

namespace {

// A listing taken when the search starts; later changes of the folder do not show.
class FindObject : public win32::kernel::Object {
public:
    // Entries already matched to the pattern and sorted; next is the index of the one the
    // following call returns.
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

bool entryFor(const std::filesystem::path& host, const std::wstring& name, WIN32_FIND_DATAW& data)
{
    struct stat info{};
    // cFileName holds MAX_PATH characters including the terminator, so longer names are left out
    // of the listing, as are entries that stat cannot reach, such as dangling links.
    if (::stat(host.c_str(), &info) != 0 || name.size() >= MAX_PATH)
        return false;
    data = WIN32_FIND_DATAW{};
    data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Only the owner's write bit decides READONLY here.
    if (!S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR))
        data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    data.ftCreationTime = fileTimeFromHost(info.st_mtim);
    data.ftLastAccessTime = fileTimeFromHost(info.st_atim);
    data.ftLastWriteTime = fileTimeFromHost(info.st_mtim);
    const uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    std::copy(name.begin(), name.end(), data.cFileName);
    data.cFileName[name.size()] = 0;
    return true;
}

} // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW data)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The pattern is taken as written: normalising would drop the trailing dot of "*.".
    const std::wstring input(fileName ? fileName : L"");
    // "C:\Dir\*.txt" splits into "C:\Dir\" and "*.txt"; "C:*.txt" into "C:" and "*.txt"; "*.txt"
    // alone searches "." for "*.txt".
    const size_t split = input.find_last_of(L"\\/");
    std::wstring folderPart;
    std::wstring pattern;
    if (split != std::wstring::npos) {
        folderPart = input.substr(0, split + 1);
        pattern = input.substr(split + 1);
    } else if (input.size() >= 2 && input[1] == L':') {
        folderPart = input.substr(0, 2);
        pattern = input.substr(2);
    } else {
        folderPart = L".";
        pattern = input;
    }
    DWORD error = ERROR_SUCCESS;
    const auto target = fileName ? resolve(folderPart.c_str(), error) : std::nullopt;
    if (!target || pattern.find_first_of(L"<>:\"|") != std::wstring::npos) {
        // A null name gives ERROR_INVALID_PARAMETER, a resolved folder with a bad character in the
        // pattern gives ERROR_INVALID_NAME, and a folder that fails to resolve keeps resolve's own
        // error.
        SetLastError(target || !fileName ? (fileName ? ERROR_INVALID_NAME : ERROR_INVALID_PARAMETER) : error);
        return INVALID_HANDLE_VALUE;
    }
    const std::filesystem::path folder = target->host;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::wstring> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(sim::fromUtf8(name));
    }
    ::closedir(dir);
    // Sorted by case-folded name, so "b.txt" lists between "A.txt" and "C.txt" whatever their
    // case.
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return sim::foldCase(a) < sim::foldCase(b); });
    // Every folder but a drive's root lists itself and its parent first.
    const bool root = target->path.size() <= 3;
    if (!root)
        names.insert(names.begin(), {L".", L".."});

    auto find = std::make_shared<FindObject>();
    for (const std::wstring& name : names) {
        // Without wildcards the pattern must equal the name, ignoring case.
        const bool matches = hasWildcards(pattern) ? matchesWildcard(pattern, name) : sim::equalsNoCase(pattern, name);
        WIN32_FIND_DATAW entry;
        if (matches && entryFor(folder / sim::toUtf8(name), name, entry))
            find->entries.push_back(entry);
    }
    // Nothing matched, or every match was dropped by entryFor.
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = find->entries[find->next++];
    SetLastError(ERROR_SUCCESS);
    return win32::kernel::addHandle(std::move(find));
}

BOOL WINAPI FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data)
{
    const auto find = win32::kernel::objectAs<FindObject>(handle);
    if (!find || !data) {
        SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Reached once every entry has been given out; every later call fails the same way.
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE handle)
{
    // Only handles of a search are closed here; any other handle is refused without being closed.
    if (!win32::kernel::objectAs<FindObject>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    win32::kernel::closeHandle(handle);
    return TRUE;
}
