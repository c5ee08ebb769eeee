// SetFocus and GetFocus. The window that loses the focus gets WM_KILLFOCUS (wParam the window
// that takes it), the one that takes it WM_SETFOCUS (wParam the one that lost it). Both are
// sent without waiting: activation happens on whichever thread changed the foreground window,
// which must not block on the focus window's thread.
#include "Focus.h"

#include <map>
#include <mutex>

namespace win32::window {
namespace {

std::mutex focusLock;

// With focusLock held: each thread's focus window on the current machine; a new machine (a
// test's) starts with none, however its window handles repeat the last one's.
std::map<DWORD, HWND>& focusByThread()
{
    static std::map<DWORD, HWND> focus;
    static const sim::Machine* machine = nullptr;
    if (machine != &sim::Machine::current()) {
        machine = &sim::Machine::current();
        focus.clear();
    }
    return focus;
}

HWND topLevelOf(HWND window)
{
    HWND top = window;
    for (auto described = describe(top); described && described->parent; described = describe(top))
        top = toHwnd(described->parent);
    return top;
}

bool isWithin(HWND window, HWND ancestor)
{
    for (auto described = describe(window); described; described = describe(toHwnd(described->parent))) {
        if (toHwnd(described->handle) == ancestor)
            return true;
        if (!described->parent)
            break;
    }
    return false;
}

// Records the thread's new focus window and tells both windows. Returns the previous one.
HWND replaceFocus(DWORD threadId, HWND window)
{
    HWND previous = focusOf(threadId);
    if (previous == window)
        return previous;
    {
        std::lock_guard guard(focusLock);
        if (window)
            focusByThread()[threadId] = window;
        else
            focusByThread().erase(threadId);
    }
    if (previous)
        SendNotifyMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window)
        SendNotifyMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

} // namespace

HWND focusOf(DWORD threadId)
{
    std::lock_guard guard(focusLock);
    auto& focus = focusByThread();
    const auto found = focus.find(threadId);
    if (found == focus.end())
        return nullptr;
    if (!local(found->second)) {
        focus.erase(found);
        return nullptr;
    }
    return found->second;
}

void focusFollowsActivation(HWND foreground)
{
    const auto activated = local(foreground);
    std::vector<DWORD> threads;
    {
        std::lock_guard guard(focusLock);
        for (const auto& [threadId, window] : focusByThread())
            threads.push_back(threadId);
    }
    for (DWORD threadId : threads) {
        if (!activated || activated->threadId != threadId)
            replaceFocus(threadId, nullptr);
    }
    if (activated && !isWithin(focusOf(activated->threadId), foreground))
        replaceFocus(activated->threadId, foreground);
}

} // namespace win32::window

using namespace win32::window;

HWND WINAPI SetFocus(HWND window)
{
    const DWORD self = GetCurrentThreadId();
    if (!window)
        return replaceFocus(self, nullptr);
    const auto target = local(window);
    if (!target) {
        SetLastError(describe(window) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Only a window of the calling thread's input state can take its focus.
    if (target->threadId != self) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Recorded first, so that the activation below finds the focus already inside the window.
    HWND previous = replaceFocus(self, window);
    desktop().setForeground(handleValue(topLevelOf(window)));
    return previous;
}

HWND WINAPI GetFocus()
{
    return focusOf(GetCurrentThreadId());
}
