/*
 * Lists the applications that show visible windows, leaving out this process. enumerate snapshots
 * the running processes by id, then walks every top-level window and every top-level core window.
 * It turns each window into an AppID and keeps it unless FindSameApp finds it already; next then
 * hands the applications out in the order found. processes_ and apps_ are rebuilt on each
 * enumerate, so next is only meaningful after it.
 */
#include "AppEnumerator.h"

#include "AppText.h"
#include "AppWindows.h"
#include "PackagedApps.h"
#include "ProcessInfo.h"

#include <tlhelp32.h>

namespace VMK {
namespace {

constexpr size_t kTitleCapacity = 500;
constexpr size_t kImagePathCapacity = 500;

bool contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

} // namespace

AppEnumerator::AppEnumerator() : cursor_(apps_.end()), ownProcessId_(GetCurrentProcessId()) {}

bool AppEnumerator::enumerate(AppID& first)
{
    processes_.clear();
    apps_.clear();
    // When the snapshot fails, processes_ stays empty and every window is dropped for want of its
    // process, so enumerate returns false.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            processes_[entry.th32ProcessID] = entry.szExeFile;
        CloseHandle(snapshot);
    }
    // Top-level windows come first; packaged applications found through a frame's core child are
    // added here too.
    EnumWindows(onTopLevelWindow, reinterpret_cast<LPARAM>(this));
    // Then come the core windows that are direct children of the desktop, which addPackagedWindow
    // takes without the frame step. addWhenNew drops any of them already added.
    for (HWND core = FindWindowExW(GetDesktopWindow(), nullptr, kCoreWindowClass, nullptr); core;
         core = FindWindowExW(GetDesktopWindow(), core, kCoreWindowClass, nullptr)) {
        if (IsVisibleAppWindow(core))
            addPackagedWindow(core);
    }
    // The cursor is placed only after all additions. enumerate returns the first application
    // through next, or false when there is none.
    cursor_ = apps_.begin();
    return next(first);
}

BOOL CALLBACK AppEnumerator::onTopLevelWindow(HWND window, LPARAM self)
{
    reinterpret_cast<AppEnumerator*>(self)->addWindow(window);
    return TRUE;
}

bool AppEnumerator::next(AppID& out)
{
    if (cursor_ == apps_.end())
        return false;
    out.assign(*cursor_);
    ++cursor_;
    return true;
}

void AppEnumerator::addWindow(HWND window)
{
    if (!IsVisibleAppWindow(window))
        return;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == ownProcessId_)
        return;
    // A window that holds a core child stands for that packaged application, not for its own
    // process.
    if (HWND core = FindCoreWindowChild(window)) {
        addPackagedWindow(core);
        return;
    }
    const auto process = processes_.find(processId);
    if (process == processes_.end())
        return;
    std::wstring fileName;
    GetLowerFileName(process->second, fileName);
    // For these hosts the id carries the cleaned window title together with the host's file name,
    // not the image path.
    if (contains(process->second, L"dllhost.exe") || contains(process->second, L"rundll32.exe")) {
        wchar_t title[kTitleCapacity] = {};
        GetCleanWindowTitle(window, title, kTitleCapacity);
        AppID host(fileName, title, L"", 0, 0);
        host.setModelId(L"");
        addWhenNew(host);
        return;
    }
    wchar_t image[kImagePathCapacity];
    // The full image path, lowercased, identifies a program. The lowercased snapshot file name is
    // used instead when the path cannot be read.
    const std::wstring path = GetProcessImagePath(processId, image) ? LowerCaseCopy(image) : fileName;
    // A frame host window without a core child is left out.
    if (contains(path, L"applicationframehost.exe"))
        return;
    AppID program(path, L"", L"", 0, 0);
    program.setModelId(L"");
    addWhenNew(program);
}

void AppEnumerator::addPackagedWindow(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // This process is left out, as is a process missing from the snapshot or one whose image path
    // cannot be read.
    if (processId == ownProcessId_ || processes_.find(processId) == processes_.end())
        return;
    wchar_t image[kImagePathCapacity];
    if (!GetProcessImagePath(processId, image))
        return;
    AppID packaged = MakePackagedAppID(LowerCaseCopy(image), window);
    // IsIgnoredPackagedWindow filters the id only after it is built.
    if (IsIgnoredPackagedWindow(packaged))
        return;
    packaged.setModelId(L"");
    addWhenNew(packaged);
}

void AppEnumerator::addWhenNew(const AppID& id)
{
    // For each window, a linear search over apps_ keeps only the first id of each application.
    if (FindSameApp(apps_, id) == apps_.end())
        apps_.push_back(id);
}

} // namespace VMK
