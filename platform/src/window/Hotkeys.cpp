// System-wide hotkeys. The combination is claimed on the desktop, so that one held by another
// program cannot be taken; a press posts WM_HOTKEY to the registering window or thread.
#include "WindowManager.h"

namespace win32::window {
namespace {

// The modifier bits that make a combination; MOD_NOREPEAT only changes auto-repeat.
constexpr UINT kCombinationModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

// Checks that the window may hold hotkeys for the calling thread.
bool ownedByCaller(HWND window)
{
    if (!window)
        return true;
    auto target = local(window);
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (target->threadId != kernel::currentThreadId()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return false;
    }
    return true;
}

} // namespace

void deliverHotkey(uint64_t token)
{
    std::lock_guard guard(kernel::lock());
    const auto& hotkeys = state().hotkeys;
    const auto found = hotkeys.find(token);
    if (found == hotkeys.end())
        return;
    const HotkeyRegistration& hotkey = found->second;
    auto queue = queueLocked(hotkey.threadId, false);
    if (!queue)
        return;
    const MSG message{hotkey.window, WM_HOTKEY, static_cast<WPARAM>(hotkey.id),
                      MAKELPARAM(hotkey.modifiers, hotkey.key), GetTickCount(), {}};
    postLocked(*queue, message, QS_HOTKEY);
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

BOOL WINAPI RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey)
{
    if (!ownedByCaller(window))
        return FALSE;
    const DWORD self = kernel::currentThreadId();
    const UINT combination = modifiers & kCombinationModifiers;
    uint64_t token;
    {
        std::lock_guard guard(kernel::lock());
        queueLocked(self, true);
        token = state().nextHotkeyToken++;
    }
    if (!desktop().claimHotkey(combination, virtualKey, GetCurrentProcessId(), token)) {
        SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return FALSE;
    }
    {
        std::lock_guard guard(kernel::lock());
        // The window may have gone while the combination was claimed.
        if (!window || localLocked(window)) {
            state().hotkeys[token] = HotkeyRegistration{window, self, id, combination, virtualKey};
            return TRUE;
        }
    }
    desktop().releaseHotkey(token);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL WINAPI UnregisterHotKey(HWND window, int id)
{
    if (!ownedByCaller(window))
        return FALSE;
    const DWORD self = kernel::currentThreadId();
    uint64_t token = 0;
    {
        std::lock_guard guard(kernel::lock());
        auto& hotkeys = state().hotkeys;
        const auto found = std::find_if(hotkeys.begin(), hotkeys.end(), [&](const auto& entry) {
            const HotkeyRegistration& hotkey = entry.second;
            return hotkey.window == window && hotkey.id == id && (window || hotkey.threadId == self);
        });
        if (found == hotkeys.end()) {
            SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
            return FALSE;
        }
        token = found->first;
        hotkeys.erase(found);
    }
    desktop().releaseHotkey(token);
    return TRUE;
}
