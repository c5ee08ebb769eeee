// A dialog's items by control id: the dialog's direct children, as on Windows.
#include "WindowManager.h"

using namespace win32::window;

HWND WINAPI GetDlgItem(HWND dialog, int id)
{
    // An unknown dialog handle fails before any child is searched.
    if (!describe(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Only direct children are searched, and the first whose GWLP_ID equals id is returned.
    for (uint32_t child : desktop().children(handleValue(dialog))) {
        if (GetWindowLongPtrW(toHwnd(child), GWLP_ID) == id)
            return toHwnd(child);
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND window)
{
    // The stored id is narrowed to int.
    return static_cast<int>(GetWindowLongPtrW(window, GWLP_ID));
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // The buffer is emptied so the caller reads no stale text when the item is missing.
        if (buffer && size > 0)
            buffer[0] = L'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, size));
}
