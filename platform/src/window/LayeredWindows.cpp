// Layered-window attributes. Nothing on the simulated desktop blends windows, so the attributes
// are kept for the window's owner to read back, and refused for a window without WS_EX_LAYERED
// as Windows refuses them.
#include "WindowManager.h"

#include <map>
#include <mutex>

namespace win32::window {
namespace {

struct LayeredAttributes {
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
};

std::mutex layeredLock;
std::map<HWND, LayeredAttributes> layeredByWindow; // guarded by layeredLock

bool isLayered(HWND window)
{
    return local(window) && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

} // namespace
} // namespace win32::window

using namespace win32::window;

BOOL WINAPI SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags)
{
    if (!isLayered(window)) {
        SetLastError(local(window) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(layeredLock);
    layeredByWindow[window] = LayeredAttributes{key, alpha, flags};
    return TRUE;
}

BOOL WINAPI GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    if (!isLayered(window)) {
        SetLastError(local(window) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    LayeredAttributes attributes;
    {
        std::lock_guard<std::mutex> guard(layeredLock);
        auto found = layeredByWindow.find(window);
        if (found != layeredByWindow.end())
            attributes = found->second;
    }
    if (key)
        *key = attributes.key;
    if (alpha)
        *alpha = attributes.alpha;
    if (flags)
        *flags = attributes.flags;
    return TRUE;
}
