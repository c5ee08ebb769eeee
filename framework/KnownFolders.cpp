#include "KnownFolders.h"

#include <windows.h>
#include <shlobj.h>

namespace VMK {

namespace {

bool folderExists(const std::wstring& folder)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::wstring specialFolder(int csidl)
{
    WCHAR path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

std::wstring folderChain(const std::wstring& base, std::initializer_list<const wchar_t*> levels)
{
    std::wstring folder = base;
    for (const wchar_t* level : levels) {
        folder += L'\\';
        folder += level;
    }
    if (folderExists(folder))
        return folder;
    std::wstring partial = base;
    for (const wchar_t* level : levels) {
        partial += L'\\';
        partial += level;
        // Nothing can be made below a level that could not be made.
        if (!folderExists(partial) && !CreateDirectoryW(partial.c_str(), nullptr))
            break;
    }
    return folder;
}

} // namespace VMK
