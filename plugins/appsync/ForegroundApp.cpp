// The foreground application's identity, asked on every foreground change.
#include "AppID.h"
#include "AppText.h"
#include "AppWindows.h"
#include "PackagedApps.h"
#include "ProcessInfo.h"

#include <FrameworkTrace.h>

#include <tlhelp32.h>

namespace VMK {
namespace {

// Character capacities of the image path and of the two title buffers.
constexpr size_t kImagePathCapacity = 500;
constexpr size_t kHostTitleCapacity = 500;
constexpr size_t kCoreTitleCapacity = 300;

bool inSnapshot(DWORD processId, std::wstring& exeName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    // The walk stops at the first entry with the process id; the handle is closed whether or not
    // it is found.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == processId) {
            exeName = entry.szExeFile;
            found = true;
        }
    }
    CloseHandle(snapshot);
    return found;
}

DWORD processOf(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

bool contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

} // namespace

bool AppID::fromForegroundWindow()
{
    HWND foreground = GetForegroundWindow();
    if (!foreground || !IsWindow(foreground))
        return false;
    // A frame-hosted application is settled here; its package family is then looked up from its
    // path, or from its exe name when the path is empty.
    if (IdentifyFrameHostedApp(foreground, *this)) {
        familyName.clear();
        GetPackageFamilyFromPath(path.empty() ? exeName : path, familyName);
        return true;
    }

    const DWORD processId = processOf(foreground);
    std::wstring snapshotName;
    // A process missing from the snapshot ends the identification with false.
    if (!inSnapshot(processId, snapshotName))
        return false;
    std::wstring exe;
    std::wstring title;
    wchar_t image[kImagePathCapacity];
    // The full image path is preferred, with the snapshot's bare exe name as the fallback; for
    // dllhost.exe and rundll32.exe hosts the cleaned window title is kept as well.
    if (GetProcessImagePath(processId, image)) {
        exe = LowerCaseCopy(image);
        if (contains(exe, L"dllhost.exe") || contains(exe, L"rundll32.exe")) {
            wchar_t cleaned[kHostTitleCapacity] = {};
            GetCleanWindowTitle(foreground, cleaned, kHostTitleCapacity);
            title = cleaned;
        }
    } else {
        exe = LowerCaseCopy(snapshotName);
    }
    if (exe.empty())
        return false;

    traceInfo(L"hCoreWnd = %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(foreground)));

    HWND core = foreground;
    // When a CoreWindow is found, its title replaces any host title, and when it is a different
    // window, its process's image path replaces the exe.
    if (FindCoreWindow(core)) {
        wchar_t cleaned[kCoreTitleCapacity] = {};
        GetCleanWindowTitle(core, cleaned, kCoreTitleCapacity);
        title = cleaned;
        if (core != foreground && GetProcessImagePath(processOf(core), image))
            exe = LowerCaseCopy(image);
        std::wstring folder;
        // Only wwahost.exe gets a package folder, read from the modules of the CoreWindow's
        // process; others pass an empty folder.
        if (contains(exe, L"wwahost.exe"))
            GetPackageFolderFromModules(processOf(core), folder);
        init(exe, title, folder, 0, 1);
        setWindow(core);
    } else {
        init(exe, title, L"", 0, 0);
        setWindow(foreground);
    }
    return true;
}

} // namespace VMK
