// Window data reached by index (GetWindowLongPtr / SetWindowLongPtr): the window procedure
// (subclassing), user data, id, instance, styles and the class's extra bytes; and the
// window's message filter.
#include "WindowManager.h"

#include <cstring>

namespace win32::window {
namespace {

// Reads or writes `size` bytes of the window's extra bytes at `offset`; false when they do not fit.
bool extraBytes(LocalWindow& window, int offset, size_t size, LONG_PTR* read, const LONG_PTR* write)
{
    // Indexes that name no field, including unnamed negative ones, land here and fail. The end is
    // summed in size_t, so offset 8 with size 8 needs at least 16 extra bytes.
    if (offset < 0 || static_cast<size_t>(offset) + size > window.extraBytes.size())
        return false;
    uint8_t* at = window.extraBytes.data() + offset;
    if (read) {
        int64_t value = 0;
        std::memcpy(&value, at, size);
        // The bytes go into a zeroed 64-bit value and a 4-byte read is then sign-extended through
        // LONG, so stored bytes FF FF FF FF come back as -1.
        if (size == sizeof(LONG))
            value = static_cast<LONG>(value);
        *read = static_cast<LONG_PTR>(value);
    }
    // The old contents are read before the new ones are written, so a set call gets back what was
    // there.
    if (write)
        std::memcpy(at, write, size);
    return true;
}

LONG_PTR getLong(HWND window, int index, size_t size)
{
    // Styles and the parent can be read for any window describe finds, another process's included;
    // every other index needs a window of this process.
    const auto described = describe(window);
    if (!described) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The style comes from the desktop record with visibility and minimised/maximised state folded
    // in, truncated to LONG.
    if (index == GWL_STYLE)
        return static_cast<LONG>(composedStyle(*described));
    if (index == GWL_EXSTYLE)
        return static_cast<LONG>(composedExStyle(*described));
    // A child answers its parent, any other window its owner; null when it has neither.
    if (index == GWLP_HWNDPARENT)
        return static_cast<LONG_PTR>(described->parent ? described->parent : described->owner);
    std::lock_guard guard(kernel::lock());
    auto target = localLocked(window);
    // A window that exists but belongs to another process is refused with ERROR_ACCESS_DENIED
    // rather than as an invalid handle.
    if (!target) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(target->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(target->instance);
    case GWLP_ID:
        return target->id;
    case GWLP_USERDATA:
        return target->userData;
    // Any other index is a byte offset into the extra bytes, read at the caller's width:
    // sizeof(LONG) for GetWindowLongW, sizeof(LONG_PTR) for GetWindowLongPtrW.
    default: {
        LONG_PTR value = 0;
        if (!extraBytes(*target, index, size, &value, nullptr)) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        return value;
    }
    }
}

// A style change is announced to the window before and after, as Windows does.
LONG_PTR setStyle(HWND window, int index, DWORD value)
{
    // Called only from setLong, after the window was found and known to be this process's.
    const auto described = describe(window);
    const bool extended = index == GWL_EXSTYLE;
    const DWORD old = extended ? composedExStyle(*described) : composedStyle(*described);
    STYLESTRUCT change{old, value};
    // The procedure gets a pointer to change and may rewrite styleNew; whatever it leaves is what
    // gets applied.
    SendMessageW(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    const DWORD stateBits = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;
    if (extended) {
        // WS_EX_TOPMOST changes only through SetWindowPos.
        desktop().setStyles(described->handle, described->style, change.styleNew & ~DWORD{WS_EX_TOPMOST});
    } else {
        // Visible, minimised and maximised bits stay out of the stored style: visibility goes
        // through setVisible, and the minimised/maximised state is not changed here.
        desktop().setStyles(described->handle, change.styleNew & ~stateBits, described->exStyle);
        desktop().setVisible(described->handle, change.styleNew & WS_VISIBLE);
    }
    // WM_STYLECHANGED sees the same structure, with styleOld still the composed style from before
    // the change.
    SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    return static_cast<LONG>(old);
}

LONG_PTR setLong(HWND window, int index, LONG_PTR value, size_t size)
{
    const auto described = describe(window);
    if (!described) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // This process's windows take the path that sends style messages; any other window has its
    // desktop record changed directly.
    const bool own = local(window) != nullptr;
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        // Styles of a simulated program's window can be changed from outside, as on Windows.
        if (!own) {
            // Only windows on the simulated desktop can be changed from outside. Windows of other
            // real processes, found by describe through the session peers, and the desktop window
            // itself are refused.
            if (!desktop().window(described->handle) || described->handle == desktop().desktopWindow()) {
                SetLastError(ERROR_ACCESS_DENIED);
                return 0;
            }
            // No WM_STYLECHANGING or WM_STYLECHANGED goes to a window this process does not own.
            const DWORD old = index == GWL_STYLE ? composedStyle(*described) : composedExStyle(*described);
            if (index == GWL_STYLE) {
                desktop().setStyles(described->handle, static_cast<DWORD>(value), described->exStyle);
                desktop().setVisible(described->handle, static_cast<DWORD>(value) & WS_VISIBLE);
            } else {
                desktop().setStyles(described->handle, described->style, static_cast<DWORD>(value) & ~DWORD{WS_EX_TOPMOST});
            }
            return static_cast<LONG>(old);
        }
        return setStyle(window, index, static_cast<DWORD>(value));
    }
    std::lock_guard guard(kernel::lock());
    auto target = localLocked(window);
    if (!target) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused, and the current procedure stays.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The previous procedure is returned so that a subclass can forward to it. callWindow
        // reads the procedure under the lock on each call, so the next message already goes to the
        // new one.
        previous = reinterpret_cast<LONG_PTR>(target->procedure);
        target->procedure = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(target->instance);
        target->instance = reinterpret_cast<HINSTANCE>(value);
        return previous;
    case GWLP_ID:
        previous = target->id;
        target->id = value;
        return previous;
    case GWLP_USERDATA:
        previous = target->userData;
        target->userData = value;
        return previous;
    default:
        // On a bad offset nothing is written and 0 comes back with ERROR_INVALID_INDEX.
        if (!extraBytes(*target, index, size, &previous, &value)) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        return previous;
    }
}

} // namespace
} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index)
{
    return getLong(window, index, sizeof(LONG_PTR));
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    return setLong(window, index, value, sizeof(LONG_PTR));
}

LONG WINAPI GetWindowLongW(HWND window, int index)
{
    return static_cast<LONG>(getLong(window, index, sizeof(LONG)));
}

LONG WINAPI SetWindowLongW(HWND window, int index, LONG value)
{
    // The LONG widens to LONG_PTR, and only sizeof(LONG) bytes of it reach the extra bytes.
    return static_cast<LONG>(setLong(window, index, value, sizeof(LONG)));
}

BOOL WINAPI ChangeWindowMessageFilterEx(HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT status)
{
    // Only this process's windows take a filter: an existing window of another process is access
    // denied, and a handle that names nothing is invalid.
    if (!local(window)) {
        SetLastError(describe(window) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if ((status && status->cbSize != sizeof(CHANGEFILTERSTRUCT)) ||
        (action != MSGFLT_ALLOW && action != MSGFLT_DISALLOW && action != MSGFLT_RESET)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint32_t handle = handleValue(window);
    const auto described = desktop().window(handle);
    // allowed is the state before the change, read from the desktop record.
    const bool allowed = described && described->allowedMessages.count(message) > 0;
    DWORD outcome = MSGFLTINFO_NONE;
    if (action == MSGFLT_RESET) {
        desktop().resetMessageFilter(handle);
    } else {
        const bool allow = action == MSGFLT_ALLOW;
        // ExtStatus reports only a request that changes nothing, such as allowing a message that
        // is already allowed; a real change or a reset reports MSGFLTINFO_NONE. The desktop is
        // told either way.
        if (allow == allowed)
            outcome = allow ? MSGFLTINFO_ALREADYALLOWED_FORWND : MSGFLTINFO_ALREADYDISALLOWED_FORWND;
        desktop().allowMessage(handle, message, allow);
    }
    if (status)
        status->ExtStatus = outcome;
    return TRUE;
}
