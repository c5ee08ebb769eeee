#include "WindowClassification.h"

#include "LateBoundFunctions.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

namespace VMK {
namespace {

// Class names come back cut to these buffers.
constexpr int kClassNameChars = 200;
constexpr DWORD kImagePathChars = 1000;
constexpr int kTitleChars = 300;

// The taskbars and the task list's thumbnails: Explorer's own are never dragged into zones.
constexpr const wchar_t* kTaskbarClasses[] = {L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd", L"TaskListThumbnailWnd"};
// The desktop, the partition's own windows and buttons are never offered.
constexpr const wchar_t* kUnpartitionableClasses[] = {L"Progman", L"WorkerW", L"DP_MenuBarClass",
                                                      L"vmk_SendTo_Panel_Class", L"Button"};
// The packaged shell host (start menu, search and the like) lives in this package's folder.
constexpr wchar_t kShellHostPackage[] = L"MicrosoftWindows.Client.CBS_cw5n1h2txyewy";
constexpr const char* kOfficeFrameClasses[] = {"NetUIHWND", "AdImpApplicationFrame"};

LONG styleOf(HWND window)
{
    return GetWindowLongW(window, GWL_STYLE);
}

std::wstring classNameOf(HWND window)
{
    wchar_t name[kClassNameChars] = {};
    const int length = GetClassNameW(window, name, kClassNameChars);
    return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

bool isOfficeFloatingFrame(HWND window)
{
    if (!(styleOf(window) & WS_CHILD))
        return false;
    char name[kClassNameChars] = {};
    if (GetClassNameA(window, name, kClassNameChars) <= 0)
        return false;
    for (const char* frame : kOfficeFrameClasses) {
        if (std::strcmp(name, frame) == 0)
            return true;
    }
    return false;
}

// The image path of the window's process; empty when it cannot be read.
std::wstring imagePathOfWindow(HWND window)
{
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(window, &processId) || !processId)
        return {};
    wchar_t path[kImagePathChars + 1] = {};
    if (!processImagePath(processId, path, kImagePathChars + 1))
        return {};
    return path;
}

bool isExplorerProcessOf(HWND window)
{
    std::wstring path = imagePathOfWindow(window);
    for (wchar_t& c : path)
        c = static_cast<wchar_t>(std::towlower(c));
    return path.find(L"explorer.exe") != std::wstring::npos;
}

bool isTaskbarClass(const std::wstring& name)
{
    for (const wchar_t* taskbar : kTaskbarClasses) {
        if (name == taskbar)
            return true;
    }
    return false;
}

} // namespace

bool isSnappableWindow(HWND window)
{
    if (!IsWindow(window))
        return false;
    const LONG style = styleOf(window);
    if (style & WS_CHILD)
        return isOfficeFloatingFrame(window);
    if (!(style & WS_VISIBLE))
        return false;
    if (!isTaskbarClass(classNameOf(window)))
        return true;
    // Another program may name its windows like the taskbar; only Explorer's are left alone.
    return !isExplorerProcessOf(window);
}

bool isPartitionable(HWND window)
{
    const std::wstring name = classNameOf(window);
    for (const wchar_t* excluded : kUnpartitionableClasses) {
        if (name == excluded)
            return false;
    }
    return imagePathOfWindow(window).find(kShellHostPackage) == std::wstring::npos;
}

HWND topLevelWindowOf(HWND window)
{
    if (!isOfficeFloatingFrame(window))
        return window;
    HWND outermost = window;
    for (HWND parent = GetParent(outermost); parent; parent = GetParent(outermost))
        outermost = parent;
    return outermost;
}

bool titleContainsAny(HWND window, std::initializer_list<const wchar_t*> texts)
{
    wchar_t title[kTitleChars] = {};
    GetWindowTextW(window, title, kTitleChars);
    for (const wchar_t* text : texts) {
        if (std::wcsstr(title, text))
            return true;
    }
    return false;
}

bool isAutodeskWindow(HWND window)
{
    return titleContainsAny(window, {L"Autodesk", L"AUTODESK", L"AutoCAD"});
}

bool isPictureInPictureWindow(HWND window)
{
    wchar_t name[64] = {};
    return GetClassNameW(window, name, 64) > 0 && lstrcmpiW(name, L"vmklm_pipWndClass") == 0;
}

bool processImagePath(DWORD processId, wchar_t* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return false;
    buffer[0] = L'\0';
    const auto getModuleFileNameEx = LateBoundFunctions::get().getModuleFileNameEx;
    if (!getModuleFileNameEx)
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return false;
    const DWORD length = getModuleFileNameEx(process, nullptr, buffer, size);
    CloseHandle(process);
    // Windows XP leaves a cut path without its terminator.
    buffer[size - 1] = L'\0';
    return length > 0;
}

} // namespace VMK
