/*
 * Subclasses the innermost first child of a dialog with filterProc and remembers that window's
 * previous procedure in a process-wide map guarded by one mutex. filterProc drops touch and
 * gesture messages and forwards the rest. Removal restores the remembered procedure and forgets
 * the window.
 */
#include "BrowserWindowFilter.h"

#include <map>
#include <mutex>

namespace VMK {
namespace {

std::mutex g_filteredLock;
std::map<HWND, WNDPROC> g_filtered; // window -> its own window procedure

// Looks up the remembered procedure under the lock but calls it outside, so a procedure that
// installs or removes a filter does not block on the non-recursive mutex.
LRESULT CALLBACK filterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GESTURE || message == WM_GESTURENOTIFY || message == WM_TOUCH)
        return 1;
    WNDPROC own = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_filteredLock);
        auto found = g_filtered.find(window);
        if (found == g_filtered.end())
            return 1;
        own = found->second;
    }
    return CallWindowProcW(own, window, message, wParam, lParam);
}

} // namespace

HWND InnermostFirstChild(HWND dialog)
{
    HWND innermost = nullptr;
    // Descends by GW_CHILD until a window has no child; dialog, host, view gives the view.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_CHILD))
        innermost = child;
    return innermost;
}

void InstallBrowserWindowFilter(HWND dialog)
{
    HWND window = InnermostFirstChild(dialog);
    if (!window)
        return;
    std::lock_guard<std::mutex> guard(g_filteredLock);
    // A second install would make filterProc its own remembered procedure, so a window already in
    // the map is left alone.
    if (g_filtered.count(window))
        return;
    const auto own = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&filterProc)));
    // SetWindowLongPtrW answers zero when it fails; then nothing is remembered.
    if (own)
        g_filtered[window] = own;
}

void RemoveBrowserWindowFilter(HWND dialog)
{
    HWND window = InnermostFirstChild(dialog);
    if (!window)
        return;
    std::lock_guard<std::mutex> guard(g_filteredLock);
    auto found = g_filtered.find(window);
    if (found == g_filtered.end())
        return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second));
    g_filtered.erase(found);
}

} // namespace VMK
