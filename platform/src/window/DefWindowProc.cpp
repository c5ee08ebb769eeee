// What a window does with the messages its procedure leaves to the system.
#include "HitTest.h"
#include "WindowManager.h"

#include <dbt.h>

#include <cwchar>

using namespace win32::window;
namespace kernel = win32::kernel;

// Messages not handled below return 0.
LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Only a nonempty string title is recorded; TRUE lets creation go on.
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName) && *create->lpszName)
            desktop().setTitle(handleValue(window), create->lpszName);
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_TOUCH:
        // Contacts the procedure left are let go, as the system does.
        CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(lParam));
        return 0;
    case WM_GESTURE:
        CloseGestureInfoHandle(reinterpret_cast<HGESTUREINFO>(lParam));
        return 0;
    case WM_PAINT: {
        // Painting nothing still validates the window, so WM_PAINT stops coming.
        PAINTSTRUCT paint;
        if (BeginPaint(window, &paint))
            EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The class brush (or system colour) fills the client area; no brush, nothing erased.
        HBRUSH background = nullptr;
        {
            std::lock_guard guard(kernel::lock());
            // The class brush is read under kernel::lock(), which is released before painting.
            if (auto found = localLocked(window))
                background = found->windowClass->background;
        }
        RECT client{};
        if (!background || !GetClientRect(window, &client))
            return 0;
        // Nonzero tells the caller the background is erased.
        return FillRect(reinterpret_cast<HDC>(wParam), &client, background) ? 1 : 0;
    }
    case WM_GETTEXTLENGTH: {
        const auto described = describe(window);
        // The length in characters, without the terminator.
        return described ? static_cast<LRESULT>(described->title.size()) : 0;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        const auto described = describe(window);
        if (!buffer || wParam == 0 || !described)
            return 0;
        // wParam counts the buffer including its terminator: title "Hello" with wParam 4 copies
        // "Hel" and returns 3.
        const size_t copied = std::min<size_t>(described->title.size(), wParam - 1);
        std::wmemcpy(buffer, described->title.data(), copied);
        buffer[copied] = L'\0';
        return static_cast<LRESULT>(copied);
    }
    case WM_SETTEXT:
        if (!describe(window))
            return FALSE;
        // A null lParam clears the title.
        desktop().setTitle(handleValue(window), lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
        return TRUE;
    case WM_NCHITTEST: {
        const auto described = describe(window);
        return described ? hitTest(*described, lParam) : HTNOWHERE;
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
    case WM_POWERBROADCAST:
        return TRUE;
    case WM_DEVICECHANGE:
        // Grants a query to remove a device; the answer to any other event is ignored.
        return TRUE;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are masked off before the command is compared.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Closing goes through WM_CLOSE, so the window procedure can refuse it.
            SendMessageW(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!position)
            return 0;
        // WM_MOVE and WM_SIZE are derived from the WINDOWPOS; MAKELPARAM keeps 16 bits of each
        // value.
        if (!(position->flags & SWP_NOMOVE))
            SendMessageW(window, WM_MOVE, 0, MAKELPARAM(position->x, position->y));
        if (!(position->flags & SWP_NOSIZE)) {
            // Minimized is checked before maximized.
            const WPARAM kind = IsIconic(window) ? SIZE_MINIMIZED : IsZoomed(window) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            SendMessageW(window, WM_SIZE, kind, MAKELPARAM(position->cx, position->cy));
        }
        return 0;
    }
    default:
        return 0;
    }
}

LRESULT WINAPI CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null procedure gives 0 without a call.
    if (!procedure)
        return 0;
    return procedure(window, message, wParam, lParam);
}
