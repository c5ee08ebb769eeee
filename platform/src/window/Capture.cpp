// Mouse capture: one window per thread, as on Windows, until released or destroyed; while one
// is set, the user's mouse input goes to it wherever the pointer is. The window that loses it
// gets WM_CAPTURECHANGED.
#include "Capture.h"

#include <map>
#include <vector>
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

HWND processCapture()
{
    std::vector<DWORD> threads;
    {
        std::lock_guard<std::mutex> guard(captureLock);
        for (const auto& [threadId, window] : captureByThread)
            threads.push_back(threadId);
    }
    for (DWORD threadId : threads) {
        if (HWND window = currentCapture(threadId))
            return window;
    }
    return nullptr;
}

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
