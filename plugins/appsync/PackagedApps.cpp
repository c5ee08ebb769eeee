/*
 * Builds identities for packaged applications from their windows. The name comes from the
 * package's manifest when the image path lies in a package folder, and otherwise from the cleaned
 * title of the window or its parent. The icon is asked of the window with a time limit, and two
 * shell programs are filtered out by comparison against a fixed set.
 */
#include "PackagedApps.h"

#include "AppText.h"
#include "AppWindows.h"
#include "ProcessInfo.h"

namespace VMK {
namespace {

constexpr size_t kPackagedTitleCapacity = 300;
constexpr size_t kPackagedImagePathCapacity = 500;
// A program that does not answer for its icon within this long has none: application sync
// must not stop on a hung window.
constexpr UINT kIconTimeoutMs = 300;

std::wstring cleanTitle(HWND window)
{
    wchar_t title[kPackagedTitleCapacity] = {};
    if (!window || !GetCleanWindowTitle(window, title, kPackagedTitleCapacity))
        return {};
    return title;
}

HICON windowIcon(HWND window, WPARAM kind)
{
    DWORD_PTR icon = 0;
    if (!SendMessageTimeoutW(window, WM_GETICON, kind, 0, SMTO_ABORTIFHUNG, kIconTimeoutMs, &icon))
        return nullptr;
    return reinterpret_cast<HICON>(icon);
}

DWORD processOfWindow(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

} // namespace

const std::vector<AppID>& PackagedWindowIgnoreSet()
{
    // A function-local static is built once, on the first call, even when threads race.
    static const std::vector<AppID> ignored{AppID(L"shellexperiencehost.exe", L"", L"", 0, 0),
                                            AppID(L"searchui.exe", L"", L"", 0, 0)};
    return ignored;
}

bool IsIgnoredPackagedWindow(const AppID& id)
{
    const std::vector<AppID>& ignored = PackagedWindowIgnoreSet();
    return FindSameApp(ignored, id) != ignored.end();
}

AppID MakePackagedAppID(const std::wstring& lowerImagePath, HWND window)
{
    std::wstring name;
    const std::wstring installFolder = GetPackageFolder(lowerImagePath);
    if (!installFolder.empty())
        name = GetPackageDisplayName(installFolder);
    if (name.empty()) {
        name = cleanTitle(window);
        const std::wstring parent = cleanTitle(GetParent(window));
        // A window without a parent has no title to offer: keep its own.
        if (!parent.empty() && parent.find(name) == std::wstring::npos) {
            const size_t dash = parent.find(L'-');
            if (dash == std::wstring::npos) {
                name = parent;
            } else {
                // From the parent title "Mail - Inbox" the name becomes "Inbox", the text after
                // the first dash with spaces skipped; a title that ends at the dash gives an empty
                // name.
                const size_t text = parent.find_first_not_of(L' ', dash + 1);
                name = text == std::wstring::npos ? std::wstring() : parent.substr(text);
            }
        }
    }
    // The small icon is preferred; the big one is asked for only when the small one is missing or
    // the window did not answer in time.
    HICON icon = windowIcon(window, ICON_SMALL);
    if (!icon)
        icon = windowIcon(window, ICON_BIG);
    std::wstring folder;
    // Only a hosted web application gets its package folder, read from the modules of the window's
    // process.
    if (lowerImagePath.find(L"wwahost.exe") != std::wstring::npos)
        GetPackageFolderFromModules(processOfWindow(window), folder);
    return AppID(lowerImagePath, name, folder, static_cast<int>(reinterpret_cast<INT_PTR>(icon)), 1);
}

bool IdentifyFrameHostedApp(HWND frame, AppID& out)
{
    HWND core = FindCoreWindowChild(frame);
    if (!core)
        return false;
    wchar_t image[kPackagedImagePathCapacity];
    if (!GetProcessImagePath(processOfWindow(core), image))
        return false;
    // The name and icon come from the frame, while the image path comes from the core window's
    // process.
    AppID found = MakePackagedAppID(LowerCaseCopy(image), frame);
    if (IsIgnoredPackagedWindow(found))
        return false;
    found.setModelId(L"");
    // The identity then points at the core window rather than the frame, and carries no model id.
    found.setWindow(core);
    out.assign(found);
    return true;
}

} // namespace VMK
