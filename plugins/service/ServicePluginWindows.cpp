// The window operations: through the service on channel A while its marker window exists, the
// same Windows call made here otherwise.
#include "ServicePlugin.h"

namespace VMK {
namespace {

// Channel A's window commands.
enum WindowCommand : int {
    // Each value is stored by ServiceRequest's constructor in the record's command field (bytes
    // 4-7) and selects what the service does with the payload.
    kSetWindowPos = 1,
    kSetWindowPlacement = 2,
    kRestoreWindow = 3,
    kPostMessage = 4,
    kHitTest = 7,
    kKeyState = 8,
    kSetTopmost = 9,
    kHitTestAtCursor = 10,
    kShowWindow = 11,
};

// Every window command carries its target handle first in the payload, at the record's payload
// offset; each command's other fields follow at fixed offsets.
constexpr size_t kWindowOffset = 12;

// The local hit test: what the window answers to WM_NCHITTEST at the point.
bool localHitTest(HWND window, int x, int y, int& hit)
{
    // Checked first so a stale or null handle reports failure instead of a hit code from
    // SendMessageW.
    if (!IsWindow(window))
        return false;
    // WM_NCHITTEST takes screen coordinates packed with x in the low word and y in the high word;
    // the window procedure's answer, an HT value, becomes the result.
    hit = static_cast<int>(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)));
    return true;
}

} // namespace

bool ServicePlugin::getAsyncKeyState(int virtualKey, short& state)
{
    // The helper window is looked up on every call, so consecutive calls may take different routes
    // if the service appears or goes away between them.
    if (!isHelperWindowPresent()) {
        state = GetAsyncKeyState(virtualKey);
        return true;
    }
    ServiceRequest request(kKeyState);
    // The key code goes at offset 12, where the other commands put their window handle.
    request.setInt(12, virtualKey);
    if (!sendOnChannelA(request))
        return false;
    // The service answers in the result field itself; only its low 16 bits are read, matching the
    // SHORT that GetAsyncKeyState returns.
    state = static_cast<short>(request.wordAt(ServiceRequest::kResultOffset));
    return true;
}

bool ServicePlugin::hitTestAtCursor(HWND window, int& hit)
{
    if (!isHelperWindowPresent()) {
        POINT cursor{};
        // GetCursorPos gives screen coordinates, which is what WM_NCHITTEST expects; a failure in
        // either step yields false with hit untouched.
        return GetCursorPos(&cursor) && localHitTest(window, cursor.x, cursor.y, hit);
    }
    ServiceRequest request(kHitTestAtCursor);
    request.setWindow(kWindowOffset, window);
    if (!sendOnChannelA(request))
        return false;
    hit = request.intAt(ServiceRequest::kResultOffset);
    return true;
}

bool ServicePlugin::hitTest(HWND window, int x, int y, int& hit)
{
    if (!isHelperWindowPresent())
        return localHitTest(window, x, y, hit);
    ServiceRequest request(kHitTest);
    request.setWindow(kWindowOffset, window);
    // Packed like MAKELPARAM, with x in the low word and y in the high word: x=100, y=200 gives
    // 0x00C80064. A negative x keeps only its low 16 bits (-5 becomes 0xFFFB), so it cannot spill
    // into y. Offsets 16 to 23 stay zero.
    request.setInt(24, static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF)));
    if (!sendOnChannelA(request))
        return false;
    hit = request.intAt(ServiceRequest::kResultOffset);
    return true;
}

bool ServicePlugin::postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!isHelperWindowPresent())
        return PostMessageW(window, message, wParam, lParam) != FALSE;
    ServiceRequest request(kPostMessage);
    request.setWindow(kWindowOffset, window);
    request.setInt(16, static_cast<int32_t>(message));
    // Only the low 32 bits of wParam and lParam travel in the record; the local path passes them
    // whole.
    request.setInt(20, static_cast<int32_t>(wParam));
    request.setInt(24, static_cast<int32_t>(lParam));
    return sendOnChannelA(request);
}

bool ServicePlugin::setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (!isHelperWindowPresent())
        return SetWindowPos(window, insertAfter, x, y, width, height, flags) != FALSE;
    ServiceRequest request(kSetWindowPos);
    request.setWindow(kWindowOffset, window);
    // Only its low 32 bits are stored, so a special value such as HWND_TOPMOST ((HWND)-1) arrives
    // as 0xFFFFFFFF.
    request.setWindow(16, insertAfter);
    request.setInt(20, x);
    request.setInt(24, y);
    request.setInt(28, width);
    request.setInt(32, height);
    request.setInt(36, static_cast<int32_t>(flags));
    return sendOnChannelA(request);
}

bool ServicePlugin::setWindowPlacement(HWND window, const WINDOWPLACEMENT& placement)
{
    if (!isHelperWindowPresent()) {
        WINDOWPLACEMENT local = placement;
        // SetWindowPlacement fails unless length equals sizeof(WINDOWPLACEMENT), so a copy is
        // stamped rather than relying on the caller's field or writing to the const argument.
        local.length = sizeof local;
        return SetWindowPlacement(window, &local) != FALSE;
    }
    ServiceRequest request(kSetWindowPlacement);
    request.setWindow(kWindowOffset, window);
    // Ten 32-bit fields fill offsets 16 to 55 in the structure's order; length is not sent.
    request.setInt(16, static_cast<int32_t>(placement.flags));
    request.setInt(20, static_cast<int32_t>(placement.showCmd));
    request.setInt(24, placement.ptMinPosition.x);
    request.setInt(28, placement.ptMinPosition.y);
    request.setInt(32, placement.ptMaxPosition.x);
    request.setInt(36, placement.ptMaxPosition.y);
    request.setInt(40, placement.rcNormalPosition.left);
    request.setInt(44, placement.rcNormalPosition.top);
    request.setInt(48, placement.rcNormalPosition.right);
    request.setInt(52, placement.rcNormalPosition.bottom);
    return sendOnChannelA(request);
}

bool ServicePlugin::restoreWindow(HWND window)
{
    if (!isHelperWindowPresent()) {
        if (IsIconic(window))
            return OpenIcon(window) != FALSE;
        // For a window that is not minimized, a null insert-after (HWND_TOP) with no SWP_NOZORDER
        // and no size or move change only raises the window to the top of the Z order and
        // activates it.
        return SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE) != FALSE;
    }
    ServiceRequest request(kRestoreWindow);
    request.setWindow(kWindowOffset, window);
    return sendOnChannelA(request);
}

bool ServicePlugin::setTopmost(HWND window, bool on)
{
    if (!isHelperWindowPresent()) {
        if (!IsWindow(window))
            return false;
        // SWP_SHOWWINDOW also makes a hidden window visible while its topmost state changes;
        // position and size are kept.
        return SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                            SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW) != FALSE;
    }
    ServiceRequest request(kSetTopmost);
    request.setWindow(kWindowOffset, window);
    // The flag goes at offset 20 and leaves offset 16 zero, the same slot that showWindow uses for
    // its command.
    request.setInt(20, on ? 1 : 0);
    return sendOnChannelA(request);
}

bool ServicePlugin::showWindow(HWND window, int command)
{
    if (!isHelperWindowPresent()) {
        // ShowWindow answers whether the window was visible before, not whether it worked.
        if (!IsWindow(window))
            return false;
        // Its answer is ignored, so success here means only that the handle named a window.
        ShowWindow(window, command);
        return true;
    }
    ServiceRequest request(kShowWindow);
    request.setWindow(kWindowOffset, window);
    request.setInt(20, command);
    return sendOnChannelA(request);
}

} // namespace VMK
