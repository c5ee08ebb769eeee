/*
 * Finds the logo that a packaged application's manifest names and loads it as an icon. The
 * record's key leads to the manifest, either through its program's folder or, for a hosted web
 * application, through a search of the packaged-application folder. The manifest's Logo becomes a
 * wildcard pattern, and the first file it matches below the package folder is checked for size
 * before GDI+ decodes it.
 */
#include "PackageLogo.h"

#include "AppText.h"
#include "PictureSize.h"
#include "ProcessInfo.h"

#include <PathComponent.h>

// GDI+'s header needs the COM declarations that a lean windows.h leaves out.
#include <objbase.h>
#include <gdiplus.h>

#include <algorithm>
#include <cwchar>
#include <list>

namespace VMK {
namespace {

bool isDotsOnly(const std::wstring& part)
{
    // A single "." is allowed, but "..", "..." and any longer run of dots are refused.
    return part.size() >= 2 && part.find_first_not_of(L'.') == std::wstring::npos;
}

// The names FindFirstFileW finds for the pattern, folders or files, in the order it gives them.
std::list<std::wstring> matches(const std::wstring& pattern, bool folders)
{
    std::list<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Only entries of the asked kind are kept, and "." and ".." are dropped.
        if (folder == folders && std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0)
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool fileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A hosted web application's key names no program: its package is found by the name after the
// last "#" among the installed packages. Empty when none has a manifest.
std::wstring hostedAppManifest(const std::wstring& key)
{
    // Without a "#", rfind gives npos and npos + 1 wraps to 0, so the whole key is taken as the
    // name.
    const std::wstring name = safePathComponent(key.substr(key.rfind(L'#') + 1));
    if (name.empty())
        return {};
    const std::wstring packages = GetNativeProgramFilesFolder() + L"\\WindowsApps\\";
    // The trailing "*" matches any folder that begins with the name; the first such folder that
    // holds a manifest wins.
    for (const std::wstring& package : matches(packages + name + L"*", true)) {
        const std::wstring manifest = packages + package + L"\\appxmanifest.xml";
        if (fileExists(manifest))
            return manifest;
    }
    return {};
}

} // namespace

std::wstring LogoSearchPattern(const std::wstring& logo)
{
    std::wstring path = logo;
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    if (path.empty() || path.front() == L'\\' || path.find(L':') != std::wstring::npos)
        return {};
    // Each "\"-separated part is checked, the last one too: start may reach the size, so a
    // trailing part, even an empty one, is seen.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        if (isDotsOnly(path.substr(start, end - start)))
            return {};
        start = end + 1;
    }
    const size_t slash = path.rfind(L'\\');
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(L'.');
    // The extension's star goes in only when the last dot lies in the file name, so "a.b\Logo"
    // gets none there. It is inserted before the name's star because the dot lies after nameStart,
    // which stays valid. Trace for "Assets\Logo.png": the dot at 11 gives "Assets\Logo*.png", then
    // nameStart 7 gives "Assets\*Logo*.png".
    if (dot != std::wstring::npos && dot >= nameStart)
        path.insert(dot, L"*");
    path.insert(nameStart, L"*");
    return path;
}

HICON FindPackageLogo(const std::wstring& key)
{
    std::wstring manifest;
    if (LowerCaseCopy(key).find(L"wwahost") != std::wstring::npos) {
        manifest = hostedAppManifest(key);
    } else {
        std::wstring folder;
        if (GetDirectoryPart(key, folder))
            manifest = folder + L"\\appxmanifest.xml";
    }
    std::wstring packageFolder;
    if (manifest.empty() || !GetDirectoryPart(manifest, packageFolder))
        return nullptr;
    const std::wstring pattern = LogoSearchPattern(GetManifestProperty(manifest, "Logo"));
    if (pattern.empty())
        return nullptr;
    // FindFirstFileW answers bare file names, so the pattern's folder is joined back in below.
    const std::list<std::wstring> found = matches(packageFolder + L"\\" + pattern, false);
    if (found.empty())
        return nullptr;
    std::wstring subFolder;
    GetDirectoryPart(pattern, subFolder);
    const std::wstring file = packageFolder + L"\\" + (subFolder.empty() ? L"" : subFolder + L"\\") + found.front();
    // Only the header is read here, so a large picture is refused without being loaded.
    if (!IsIconSizedPicture(file))
        return nullptr;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromFileICM(file.c_str(), &bitmap) != Gdiplus::Ok)
        return nullptr;
    HICON icon = nullptr;
    if (Gdiplus::DllExports::GdipCreateHICONFromBitmap(bitmap, &icon) != Gdiplus::Ok)
        icon = nullptr;
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
    // Only the bitmap is freed here; the icon is a separate object and is left to the caller.
    return icon;
}

} // namespace VMK
