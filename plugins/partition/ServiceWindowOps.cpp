#include "ServiceWindowOps.h"

#include <IVMKService.h>

namespace VMK {

bool moveWindow(IVMKService* service, HWND window, int x, int y)
{
    constexpr UINT kFlags = SWP_NOSIZE | SWP_NOZORDER;
    if (service && service->setWindowPos(window, nullptr, x, y, 0, 0, kFlags))
        return true;
    return SetWindowPos(window, nullptr, x, y, 0, 0, kFlags) != FALSE;
}

bool setWindowRect(IVMKService* service, HWND window, int left, int top, int width, int height, UINT flags)
{
    return service && service->setWindowPos(window, nullptr, left, top, width, height, flags);
}

bool applyPlacement(IVMKService* service, HWND window, const WINDOWPLACEMENT& placement)
{
    return service && service->setWindowPlacement(window, placement);
}

bool restoreWindowViaService(IVMKService* service, HWND window)
{
    return service && service->restoreWindow(window);
}

} // namespace VMK
