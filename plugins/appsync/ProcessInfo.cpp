/*
 * Asks Windows about processes and packaged applications through entry points looked up once by
 * name, so a missing function only makes the call that needs it fail. GetProcessImagePath tries a
 * limited-rights query first and falls back to the main module's file name with fuller rights.
 * GetProcessModules lists lower-cased module paths, which GetPackageFolderFromModules scans for
 * the packaged-application folder. GetNativeProgramFilesFolder anchors the path tests of
 * GetPackageFolder and GetPackageFamilyFromPath, and the manifest readers load AppxManifest.xml
 * through the settings files' loader.
 */
#include "ProcessInfo.h"

#include "AppText.h"

#include <XmlFile.h>

#include <psapi.h>
#include <pugixml.hpp>
#include <shlobj.h>

#include <cwchar>
#include <vector>

namespace VMK {
namespace {

// Callers must pass a buffer of at least this many characters: both queries are told this size.
constexpr DWORD kProcessImagePathCapacity = 500;
// At most this many module handles are read; a process with more yields only the first 1024.
constexpr DWORD kModuleHandleCapacity = 1024;

using QueryImageNameFn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
using ModuleFileNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
using EnumModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, LPDWORD, DWORD);

// Entry points looked up once by name; a missing one counts as a failed call.
struct ProcessApi {
    // Null when the library or the export was not found; each caller checks before calling.
    QueryImageNameFn queryImageName = nullptr;
    ModuleFileNameFn moduleFileName = nullptr;
    EnumModulesFn enumModules = nullptr;
};

// Casts through void* to turn GetProcAddress's FARPROC into the wanted pointer type; nothing
// checks that the signature matches the export's.
template <class Fn>
Fn entryPoint(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const ProcessApi& processApi()
{
    // The lambda runs once, on the first call, and C++ makes that static initialisation
    // thread-safe; the libraries are never freed, so the pointers stay valid.
    static const ProcessApi api = [] {
        ProcessApi found;
        if (HMODULE kernel = LoadLibraryW(L"Kernel32.dll"))
            found.queryImageName = entryPoint<QueryImageNameFn>(kernel, "QueryFullProcessImageNameW");
        if (HMODULE psapi = LoadLibraryW(L"psapi.dll")) {
            found.moduleFileName = entryPoint<ModuleFileNameFn>(psapi, "GetModuleFileNameExW");
            found.enumModules = entryPoint<EnumModulesFn>(psapi, "EnumProcessModulesEx");
        }
        return found;
    }();
    return api;
}

// Closes the process handle in one place.
class ProcessHandle {
public:
    // OpenProcess answers null on failure, not INVALID_HANDLE_VALUE, so get() is tested against
    // null and only a non-null handle is closed.
    ProcessHandle(DWORD access, DWORD processId) : handle_(OpenProcess(access, FALSE, processId)) {}
    ~ProcessHandle()
    {
        if (handle_)
            CloseHandle(handle_);
    }
    // Copying is deleted so that one handle is never closed twice.
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

std::wstring fromUtf8(const char* text)
{
    // The first call asks for the length including the terminator; at most 1 covers both a failed
    // conversion (0) and an empty text (1). For "abc" it is 4: the string is sized 4 for the
    // write, then cut to 3.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

} // namespace

bool GetProcessImagePath(DWORD processId, wchar_t* buffer)
{
    // Cleared first so every failure path leaves an empty string; it is cleared again at the end
    // because the calls may have written into it.
    buffer[0] = 0;
    const ProcessApi& api = processApi();
    {
        // Limited-information rights are granted for more processes, so this is tried first; the
        // block closes this handle before the second open.
        ProcessHandle process(PROCESS_QUERY_LIMITED_INFORMATION, processId);
        // In and out: the capacity goes in, the characters written come back.
        DWORD size = kProcessImagePathCapacity;
        if (process.get() && api.queryImageName && api.queryImageName(process.get(), 0, buffer, &size))
            return true;
    }
    // The main module's name (null module) needs the fuller rights of reading the process's
    // memory.
    ProcessHandle process(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, processId);
    if (process.get() && api.moduleFileName && api.moduleFileName(process.get(), nullptr, buffer, kProcessImagePathCapacity) > 0)
        return true;
    buffer[0] = 0;
    return false;
}

void GetProcessModules(DWORD processId, std::list<std::wstring>& modules)
{
    const ProcessApi& api = processApi();
    ProcessHandle process(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, processId);
    if (!process.get() || !api.enumModules || !api.moduleFileName)
        return;
    std::vector<HMODULE> handles(kModuleHandleCapacity);
    DWORD needed = 0;
    if (!api.enumModules(process.get(), handles.data(), static_cast<DWORD>(handles.size() * sizeof(HMODULE)), &needed,
                         LIST_MODULES_ALL))
        return;
    // needed is the byte size the whole list takes and can exceed the buffer; clamping keeps the
    // loop within filled handles. For example, 1500 modules on 64-bit need 12000 bytes, giving
    // 1500, clamped to 1024.
    const size_t count = std::min<size_t>(needed / sizeof(HMODULE), handles.size());
    for (size_t i = 0; i < count; ++i) {
        WCHAR path[MAX_PATH] = {};
        if (api.moduleFileName(process.get(), handles[i], path, MAX_PATH) > 0)
            modules.push_back(LowerCaseCopy(path));
    }
}

void GetPackageFolderFromModules(DWORD processId, std::wstring& out)
{
    std::list<std::wstring> modules;
    GetProcessModules(processId, modules);
    for (const std::wstring& module : modules) {
        // Module paths are already lower-cased, so this lower-case search matches any casing on
        // disk; the first match in enumeration order wins.
        if (module.find(L"\\windowsapps\\") != std::wstring::npos) {
            GetDirectoryPart(module, out);
            return;
        }
    }
}

std::wstring GetNativeProgramFilesFolder()
{
    BOOL wow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
        WCHAR native[MAX_PATH] = {};
        // A length of MAX_PATH or more means the buffer was too small, so the value is not used.
        const DWORD length = GetEnvironmentVariableW(L"ProgramW6432", native, MAX_PATH);
        if (length > 0 && length < MAX_PATH)
            return native;
    }
    WCHAR folder[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return folder;
    return L"c:\\Program Files";
}

std::wstring GetPackageFolder(const std::wstring& lowerPath)
{
    // Lower-cased to compare with the lower-case path, and ending in a backslash so a sibling such
    // as "windowsappsx" does not match. For "...\windowsapps\pkg_1\app.exe" the answer is
    // "...\windowsapps\pkg_1".
    const std::wstring prefix = LowerCaseCopy(GetNativeProgramFilesFolder() + L"\\WindowsApps") + L"\\";
    if (lowerPath.rfind(prefix, 0) != 0)
        return {};
    const size_t end = lowerPath.find(L'\\', prefix.size());
    // With no further backslash, the rest of the path is the folder name.
    return prefix + lowerPath.substr(prefix.size(), end == std::wstring::npos ? std::wstring::npos : end - prefix.size());
}

std::wstring GetManifestProperty(const std::wstring& manifestPath, const char* property)
{
    // Read as the settings files are: no larger, deeper or wider than one of them can be.
    pugi::xml_document manifest;
    if (loadXmlFile(manifestPath, manifest) != XmlFileLoad::Loaded)
        return {};
    // A missing element yields an empty pugixml node, whose child_value is "", so any missing
    // level gives empty text.
    return fromUtf8(manifest.child("Package").child("Properties").child(property).child_value());
}

std::wstring GetPackageDisplayName(const std::wstring& installFolder)
{
    const std::wstring name = GetManifestProperty(installFolder + L"\\AppxManifest.xml", "DisplayName");
    // The prefix test is case-sensitive and at the start only.
    if (name.rfind(L"ms-resource:", 0) == 0)
        return {};
    return name;
}

bool GetPackageFamilyFromPath(const std::wstring& path, std::wstring& out)
{
    // Unlike GetPackageFolder, the path may be of any case and the prefix is searched anywhere in
    // it.
    const std::wstring prefix = LowerCaseCopy(GetNativeProgramFilesFolder() + L"\\WindowsApps\\");
    const size_t at = LowerCaseCopy(path).find(prefix);
    if (at == std::wstring::npos)
        return true;
    const std::wstring rest = path.substr(at + prefix.size());
    const std::wstring folderName = rest.substr(0, rest.find(L'\\'));
    const size_t underscore = folderName.find(L'_');
    const size_t publisher = folderName.find(L"__");
    // A folder name without "__" carries no publisher id: there is no family to tell.
    if (underscore == std::wstring::npos || publisher == std::wstring::npos)
        return true;
    out = folderName.substr(0, underscore) + L"_" + folderName.substr(publisher + 2);
    return true;
}

} // namespace VMK
