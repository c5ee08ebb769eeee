#include "KnownFolders.h"

#include "DebugPrint.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

namespace VMK {

namespace {

// What a folder shared by every local user needs: system and administrators in full, the folder's
// creator in full on what it makes, and every user (Users) the right to read, write and replace
// every file and folder below it. Without it a file one user wrote could not be replaced by another.
constexpr wchar_t kSharedFolderAccess[] = L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICIIO;FA;;;CO)(A;OICI;0x1301bf;;;BU)";

bool folderExists(const std::wstring& folder)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring makeChain(const std::wstring& base, std::initializer_list<const wchar_t*> levels,
                       SECURITY_ATTRIBUTES* security)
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
        if (!folderExists(partial) && !CreateDirectoryW(partial.c_str(), security))
            break;
    }
    return folder;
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
    return makeChain(base, levels, nullptr);
}

std::wstring sharedFolderChain(const std::wstring& base, std::initializer_list<const wchar_t*> levels)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kSharedFolderAccess, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
        // The folder is still made, with the access its parent hands down.
        DebugPrint(L"[sharedFolderChain] no security descriptor: %lu\n", GetLastError());
        return makeChain(base, levels, nullptr);
    }
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const std::wstring folder = makeChain(base, levels, &security);
    LocalFree(descriptor);
    return folder;
}

} // namespace VMK
