// Mouse capture. The simulated machine presses no mouse buttons, so capture only decides which
// window a program believes holds the mouse: one per thread, as on Windows, until released or
// destroyed. The window that loses it gets WM_CAPTURECHANGED.
#include "WindowManager.h"

#include <map>
#include <mutex>

namespace win32::window {
namespace {

std::mutex captureLock;
std::map<DWORD, HWND> captureByThread; // guarded by captureLock

// The thread's capture window, forgetting one that no longer exists.
HWND currentCapture(DWORD threadId)
{
    std::lock_guard<std::mutex> guard(captureLock);
    auto found = captureByThread.find(threadId);
    if (found == captureByThread.end())
        return nullptr;
    if (!local(found->second)) {
        captureByThread.erase(found);
        return nullptr;
    }
    return found->second;
}

HWND replaceCapture(DWORD threadId, HWND window)
{
    HWND previous = currentCapture(threadId);
    {
        std::lock_guard<std::mutex> guard(captureLock);
        if (window)
            captureByThread[threadId] = window;
        else
            captureByThread.erase(threadId);
    }
    if (previous && previous != window)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

} // namespace
} // namespace win32::window

using namespace win32::window;

HWND WINAPI SetCapture(HWND window)
{
    auto target = local(window);
    if (!target || target->threadId != GetCurrentThreadId())
        return currentCapture(GetCurrentThreadId());
    return replaceCapture(GetCurrentThreadId(), window);
}

BOOL WINAPI ReleaseCapture()
{
    replaceCapture(GetCurrentThreadId(), nullptr);
    return TRUE;
}

HWND WINAPI GetCapture()
{
    return currentCapture(GetCurrentThreadId());
}
