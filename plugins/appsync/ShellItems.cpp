/*
 * Turns a shell item into what it starts: the desktop folder gives the item's parsing name, an
 * application id is kept as it is, and anything else goes through ResolveShortcutTarget. That
 * binds the item as a shell link: an advertised Windows Installer shortcut resolves to its
 * installed component's path, an ordinary one to its target path, and one without a file path to
 * the parsing name of its id list. Windows Installer's functions are looked up once at run time;
 * without them, advertised shortcuts are read as ordinary ones. GetFileIcon stands apart and
 * returns a shell icon or the stock application icon.
 */
#include "ShellItems.h"

#include "AppText.h"

#include <ComRef.h>

#include <msi.h>
#include <shellapi.h>

namespace VMK {
namespace {

// Passed as both the buffer length and the in-out size of MsiProvideComponentW.
constexpr DWORD kComponentPathCapacity = 500;
constexpr int kShortcutPathCapacity = 1024;

using GetShortcutTargetFn = UINT(WINAPI*)(LPCWSTR, LPWSTR, LPWSTR, LPWSTR);
using ProvideComponentFn = UINT(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPWSTR, LPDWORD);

// Windows Installer's entry points, looked up once; missing ones mean "Msi.dll is missing".
struct MsiApi {
    // Null when Msi.dll or an export was not found; both are needed for an advertised shortcut.
    GetShortcutTargetFn getShortcutTarget = nullptr;
    ProvideComponentFn provideComponent = nullptr;
};

template <class Fn>
Fn shellEntryPoint(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const MsiApi& msiApi()
{
    // Built once, on the first call, with thread-safe static initialisation; Msi.dll is never
    // freed, so the pointers stay valid.
    static const MsiApi api = [] {
        MsiApi found;
        if (HMODULE msi = LoadLibraryW(L"Msi.dll")) {
            found.getShortcutTarget = shellEntryPoint<GetShortcutTargetFn>(msi, "MsiGetShortcutTargetW");
            found.provideComponent = shellEntryPoint<ProvideComponentFn>(msi, "MsiProvideComponentW");
        }
        return found;
    }();
    return api;
}

// The parsing name of an item from the desktop folder; only a wide-string answer counts.
bool parsingName(IShellFolder* desktop, PCUIDLIST_RELATIVE item, std::wstring& out)
{
    STRRET name{};
    // GetDisplayNameOf can answer in other STRRET forms; only a wide string is taken, copied, then
    // freed with CoTaskMemFree.
    if (FAILED(desktop->GetDisplayNameOf(item, SHGDN_FORPARSING, &name)) || name.uType != STRRET_WSTR || !name.pOleStr)
        return false;
    out = name.pOleStr;
    CoTaskMemFree(name.pOleStr);
    return true;
}

} // namespace

bool ResolveShortcutTarget(PCIDLIST_ABSOLUTE item, const std::wstring& itemPath, std::wstring& fileName,
                           std::wstring& target)
{
    ComRef<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.out())))
        return false;
    ComRef<IShellLinkW> link;
    bool result = true;
    bool lowerCase = true;
    // An item that does not bind as a shell link is taken as the file itself: its own path becomes
    // the target.
    if (FAILED(desktop->BindToObject(item, nullptr, IID_IShellLinkW, link.outVoid()))) {
        target = itemPath;
    } else {
        const MsiApi& msi = msiApi();
        // Each buffer is one longer than the Installer's limit, for the terminator.
        WCHAR product[MAX_GUID_CHARS + 1] = {};
        WCHAR feature[MAX_FEATURE_CHARS + 1] = {};
        WCHAR component[MAX_GUID_CHARS + 1] = {};
        if (msi.getShortcutTarget && msi.provideComponent &&
            msi.getShortcutTarget(itemPath.c_str(), product, feature, component) == ERROR_SUCCESS) {
            WCHAR path[kComponentPathCapacity] = {};
            DWORD size = kComponentPathCapacity;
            // On failure the target stays as the caller passed it, and fileName is taken from that
            // unchanged target.
            if (msi.provideComponent(product, feature, component, static_cast<DWORD>(INSTALLMODE_EXISTING), path, &size) !=
                ERROR_SUCCESS) {
                GetLowerFileName(target, fileName);
                return false;
            }
            target = path;
        } else {
            WCHAR path[kShortcutPathCapacity] = {};
            // GetPath answers S_FALSE when the link has no file path, so only S_OK counts.
            if (link->GetPath(path, kShortcutPathCapacity, nullptr, 0) == S_OK) {
                target = path;
            } else {
                // A shortcut to a packaged application: its id list names the application.
                PIDLIST_ABSOLUTE list = nullptr;
                std::wstring name;
                result = SUCCEEDED(link->GetIDList(&list)) && list && parsingName(desktop.get(), list, name);
                if (list)
                    ILFree(list);
                if (result)
                    target = name;
                // A packaged application's parsing name is an id, not a path, so its case is kept;
                // on failure the target is left unchanged and false is answered.
                lowerCase = false;
            }
        }
    }
    if (lowerCase)
        target = LowerCaseCopy(target);
    GetLowerFileName(target, fileName);
    return result;
}

bool GetShellItemPath(PCIDLIST_ABSOLUTE item, std::wstring& fileName, std::wstring& target)
{
    ComRef<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.out())))
        return false;
    std::wstring name;
    if (!parsingName(desktop.get(), item, name))
        return false;
    // An application id is answered without touching fileName.
    if (IsAppUserModelId(name)) {
        target = name;
        return true;
    }
    return ResolveShortcutTarget(item, name, fileName, target);
}

HICON GetFileIcon(const std::wstring& path, bool large)
{
    SHFILEINFOW info{};
    // Icons from SHGetFileInfoW are the caller's to destroy; the stock icon from LoadIconW is
    // shared.
    if (large && SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_ICON) && info.hIcon)
        return info.hIcon;
    // Cleared so that nothing from the large query is read as the small one.
    info = SHFILEINFOW{};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON) && info.hIcon)
        return info.hIcon;
    return LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace VMK
