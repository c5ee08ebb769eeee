// GetGuiResources: how many GDI and user objects the process holds, so that leaks show.
#include <windows.h>

#include "GdiObjects.h"
#include "menu/MenuTable.h"
#include "modules/Icon.h"
#include "window/WindowManager.h"

namespace {

DWORD userObjectCount()
{
    size_t windows = 0;
    {
        std::lock_guard guard(win32::kernel::lock());
        windows = win32::window::state().windows.size();
    }
    return static_cast<DWORD>(windows + win32::modules::iconCount() + win32::menu::MenuTable::instance().count());
}

} // namespace

DWORD WINAPI GetGuiResources(HANDLE process, DWORD which)
{
    // Only the calling process's own objects are counted here.
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    switch (which) {
    case GR_GDIOBJECTS:
        return win32::gdi::objectCount();
    case GR_USEROBJECTS:
        return userObjectCount();
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}
