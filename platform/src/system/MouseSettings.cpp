// The user's mouse settings: pointer speed, wheel lines and double-click time, kept by the
// machine. A change asked with SPIF_SENDCHANGE is broadcast as Windows does.
#include "MouseParameters.h"

#include <windows.h>

#include <sim/Desktop.h>
#include <sim/InputSettings.h>
#include <sim/Machine.h>

namespace {

// Bounds for SPI_SETMOUSESPEED; a value outside 1 to 20 is refused with ERROR_INVALID_PARAMETER.
constexpr UINT kLowestSpeed = 1;
constexpr UINT kHighestSpeed = 20;
// SetDoubleClickTime maps zero to 500 ms and caps anything above 5000 ms; for example, 8000
// becomes 5000.
constexpr UINT kDefaultDoubleClickMs = 500;
constexpr UINT kLongestDoubleClickMs = 5000;

sim::InputSettings& settings()
{
    return sim::Machine::current().component<sim::InputSettings>();
}

// Set actions end here: the desktop broadcasts the change only when SPIF_SENDCHANGE is asked, with
// an empty area text, and the call succeeds either way.
BOOL changed(UINT action, UINT fWinIni)
{
    if (fWinIni & SPIF_SENDCHANGE)
        sim::Machine::current().component<sim::Desktop>().changeSetting(action, L"");
    return TRUE;
}

BOOL refuse()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // namespace

bool win32::system::isMouseParameter(UINT action)
{
    return action == SPI_GETMOUSESPEED || action == SPI_SETMOUSESPEED || action == SPI_GETWHEELSCROLLLINES ||
           action == SPI_SETWHEELSCROLLLINES;
}

BOOL win32::system::mouseParameter(UINT action, UINT uiParam, PVOID pvParam, UINT fWinIni)
{
    switch (action) {
    case SPI_GETMOUSESPEED:
        // A null output pointer is refused rather than written.
        if (!pvParam)
            return refuse();
        *static_cast<int*>(pvParam) = static_cast<int>(settings().mouseSpeed());
        return TRUE;
    case SPI_SETMOUSESPEED: {
        // The new speed travels in pvParam itself, not behind it, so the pointer value is read as
        // an integer.
        const auto speed = static_cast<UINT>(reinterpret_cast<UINT_PTR>(pvParam));
        if (speed < kLowestSpeed || speed > kHighestSpeed)
            return refuse();
        settings().setMouseSpeed(speed);
        return changed(action, fWinIni);
    }
    case SPI_GETWHEELSCROLLLINES:
        if (!pvParam)
            return refuse();
        *static_cast<UINT*>(pvParam) = settings().wheelLines();
        return TRUE;
    case SPI_SETWHEELSCROLLLINES:
        // Wheel lines are stored as given, without a range check.
        settings().setWheelLines(uiParam);
        return changed(action, fWinIni);
    // Actions other than the four that isMouseParameter lists are refused.
    default:
        return refuse();
    }
}

UINT WINAPI GetDoubleClickTime()
{
    return settings().doubleClickMs();
}

BOOL WINAPI SetDoubleClickTime(UINT milliseconds)
{
    if (milliseconds == 0)
        milliseconds = kDefaultDoubleClickMs;
    settings().setDoubleClickMs(milliseconds > kLongestDoubleClickMs ? kLongestDoubleClickMs : milliseconds);
    return TRUE;
}
