// SystemParametersInfoW: the system-wide settings the program reads, and the mouse settings it changes.
#include "DisplayModel.h"
#include "system/MouseParameters.h"

#include <sim/Desktop.h>

BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID param, UINT winIni)
{
    using namespace win32::display;
    switch (action) {
    case SPI_GETWORKAREA: {
        if (!param) {
            SetLastError(ERROR_NOACCESS);
            return FALSE;
        }
        const sim::DisplayState state = displays().state();
        const std::optional<size_t> primary = state.primarySource();
        if (!primary) {
            // A machine whose displays show no desktop has the described screen, without taskbar.
            const sim::Rect screen = sim::Machine::current().component<sim::Desktop>().screenRect();
            *static_cast<RECT*>(param) = RECT{screen.left, screen.top, screen.right, screen.bottom};
            return TRUE;
        }
        const sim::Rect work = state.workArea(*primary);
        *static_cast<RECT*>(param) = RECT{work.left, work.top, work.right, work.bottom};
        return TRUE;
    }
    default:
        if (win32::system::isMouseParameter(action))
            return win32::system::mouseParameter(action, uiParam, param, winIni);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
