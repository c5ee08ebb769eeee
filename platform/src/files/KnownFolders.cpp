// The shell's special folders (CSIDL) and known folders (KNOWNFOLDERID) of the machine.
#include <windows.h>
#include <shlobj.h>

#include <sim/Disk.h>
#include <sim/Machine.h>
#include <sim/SystemProfile.h>

#include <cwchar>
#include <optional>

namespace {

std::optional<sim::KnownFolder> folderOfCsidl(int csidl)
{
    // Flag bits such as CSIDL_FLAG_CREATE are stripped first, so CSIDL_APPDATA | CSIDL_FLAG_CREATE
    // still maps to RoamingAppData.
    switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return sim::KnownFolder::Desktop;
    case CSIDL_PERSONAL: return sim::KnownFolder::Documents;
    case CSIDL_STARTUP: return sim::KnownFolder::Startup;
    case CSIDL_APPDATA: return sim::KnownFolder::RoamingAppData;
    case CSIDL_LOCAL_APPDATA: return sim::KnownFolder::LocalAppData;
    case CSIDL_COMMON_APPDATA: return sim::KnownFolder::CommonAppData;
    case CSIDL_WINDOWS: return sim::KnownFolder::Windows;
    case CSIDL_SYSTEM:
    case CSIDL_SYSTEMX86: return sim::KnownFolder::System;
    case CSIDL_PROGRAM_FILES: return sim::KnownFolder::ProgramFiles;
    case CSIDL_PROGRAM_FILESX86: return sim::KnownFolder::ProgramFilesX86;
    case CSIDL_PROFILE: return sim::KnownFolder::UserProfile;
    default: return std::nullopt;
    }
}

std::optional<sim::KnownFolder> folderOfId(REFKNOWNFOLDERID id)
{
    // GUIDs are compared by value in a linear scan; FOLDERID_System and FOLDERID_SystemX86 both
    // give the one System folder.
    static const std::pair<const KNOWNFOLDERID*, sim::KnownFolder> kFolders[] = {
        {&FOLDERID_RoamingAppData, sim::KnownFolder::RoamingAppData},
        {&FOLDERID_LocalAppData, sim::KnownFolder::LocalAppData},
        {&FOLDERID_ProgramData, sim::KnownFolder::CommonAppData},
        {&FOLDERID_Desktop, sim::KnownFolder::Desktop},
        {&FOLDERID_Documents, sim::KnownFolder::Documents},
        {&FOLDERID_Profile, sim::KnownFolder::UserProfile},
        {&FOLDERID_Startup, sim::KnownFolder::Startup},
        {&FOLDERID_ProgramFiles, sim::KnownFolder::ProgramFiles},
        {&FOLDERID_ProgramFilesX86, sim::KnownFolder::ProgramFilesX86},
        {&FOLDERID_Windows, sim::KnownFolder::Windows},
        {&FOLDERID_System, sim::KnownFolder::System},
        {&FOLDERID_SystemX86, sim::KnownFolder::System},
    };
    for (const auto& [known, folder] : kFolders) {
        if (*known == id)
            return folder;
    }
    return std::nullopt;
}

// The folder's path; when it does not exist it is created (create) or the call fails.
HRESULT folderPath(sim::KnownFolder folder, bool create, bool verify, std::wstring& path)
{
    sim::Machine& machine = sim::Machine::current();
    path = machine.component<sim::SystemProfile>().folder(folder);
    const sim::Disk& disk = machine.component<sim::Disk>();
    // Without verify the profile's path is returned unchecked, whether or not it exists.
    if (!verify || disk.exists(path))
        return S_OK;
    if (create && disk.createFolders(path))
        return S_OK;
    path.clear();
    // A failed create gives E_ACCESSDENIED; a missing folder without create gives E_FAIL, which
    // the callers translate differently.
    return create ? E_ACCESSDENIED : E_FAIL;
}

} // namespace

HRESULT WINAPI SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path)
{
    if (!path)
        return E_INVALIDARG;
    // Emptied first, so every failure below leaves the caller an empty string.
    path[0] = 0;
    const auto known = folderOfCsidl(folder);
    if (!known)
        return E_INVALIDARG;
    std::wstring found;
    const HRESULT result = folderPath(*known, folder & CSIDL_FLAG_CREATE, !(folder & CSIDL_FLAG_DONT_VERIFY), found);
    if (SUCCEEDED(result)) {
        // The caller's buffer is taken to hold MAX_PATH characters; a longer path is refused and
        // path stays empty.
        if (found.size() >= MAX_PATH)
            return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
        std::wcscpy(path, found.c_str());
    }
    return result;
}

BOOL WINAPI SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create)
{
    // The BOOL create becomes CSIDL_FLAG_CREATE; the verify flag stays off, so the folder is
    // always checked.
    return SUCCEEDED(SHGetFolderPathW(owner, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path));
}

HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID folder, DWORD flags, HANDLE token, PWSTR* path)
{
    if (!path)
        return E_INVALIDARG;
    *path = nullptr;
    const auto known = folderOfId(folder);
    if (!known)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    std::wstring found;
    HRESULT result = folderPath(*known, flags & KF_FLAG_CREATE, !(flags & KF_FLAG_DONT_VERIFY), found);
    // Only the missing-folder case is renamed to ERROR_FILE_NOT_FOUND; E_ACCESSDENIED from a
    // failed create passes through.
    if (result == E_FAIL)
        result = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (FAILED(result))
        return result;
    // One extra character for the terminator; the caller owns this block and frees it with
    // CoTaskMemFree.
    auto* copy = static_cast<PWSTR>(CoTaskMemAlloc((found.size() + 1) * sizeof(wchar_t)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::wcscpy(copy, found.c_str());
    *path = copy;
    return S_OK;
}
