#include "PartitionWindowClass.h"

namespace VMK {

bool registerPartitionClass(HINSTANCE instance, const wchar_t* className, WNDPROC procedure,
                            const PartitionClassLook& look)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = look.style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = look.icon;
    windowClass.hIconSm = look.smallIcon;
    windowClass.hCursor = look.cursor;
    windowClass.hbrBackground = look.background;
    windowClass.lpszClassName = className;
    if (RegisterClassExW(&windowClass) != 0)
        return true;
    const DWORD error = GetLastError();
    // The class registered before keeps its own brush and icons; these would be lost.
    if (look.ownsBackground && look.background != nullptr)
        DeleteObject(look.background);
    if (look.ownsIcons) {
        if (look.icon != nullptr)
            DestroyIcon(look.icon);
        if (look.smallIcon != nullptr && look.smallIcon != look.icon)
            DestroyIcon(look.smallIcon);
    }
    return error == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace VMK
