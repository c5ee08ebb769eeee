// The named settings of dxva2's high-level API, over the VCP features that carry them.
#include <highlevelmonitorconfigurationapi.h>
#include <lowlevelmonitorconfigurationapi.h>

namespace {

// VCP codes that the brightness and contrast calls pass to the shared helpers below.
constexpr BYTE kBrightness = 0x10;
constexpr BYTE kContrast = 0x12;

// Checks all three outputs before talking to the monitor, so a refused call writes none of them
// and sends nothing. DDC/CI reports only a current value and a maximum, so the minimum is always
// 0. When the read fails, the last error stays as GetVCPFeatureAndVCPFeatureReply set it.
BOOL getSetting(HANDLE monitor, BYTE code, LPDWORD minimum, LPDWORD current, LPDWORD maximum)
{
    if (!minimum || !current || !maximum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD value = 0, top = 0;
    if (!GetVCPFeatureAndVCPFeatureReply(monitor, code, nullptr, &value, &top))
        return FALSE;
    *minimum = 0;
    *current = value;
    *maximum = top;
    return TRUE;
}

// Each set first costs a full Get VCP exchange to learn the maximum. With a reported maximum of
// 100, a value of 150 is refused with ERROR_INVALID_PARAMETER before any Set VCP is sent, while
// 100 goes through.
BOOL setSetting(HANDLE monitor, BYTE code, DWORD value)
{
    // The value must lie in the range the monitor reports.
    DWORD current = 0, maximum = 0;
    if (!GetVCPFeatureAndVCPFeatureReply(monitor, code, nullptr, &current, &maximum))
        return FALSE;
    if (value > maximum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return SetVCPFeature(monitor, code, value);
}

} // namespace

BOOL WINAPI GetMonitorBrightness(HANDLE hMonitor, LPDWORD pdwMinimumBrightness, LPDWORD pdwCurrentBrightness,
                                 LPDWORD pdwMaximumBrightness)
{
    return getSetting(hMonitor, kBrightness, pdwMinimumBrightness, pdwCurrentBrightness, pdwMaximumBrightness);
}

BOOL WINAPI SetMonitorBrightness(HANDLE hMonitor, DWORD dwNewBrightness)
{
    return setSetting(hMonitor, kBrightness, dwNewBrightness);
}

BOOL WINAPI GetMonitorContrast(HANDLE hMonitor, LPDWORD pdwMinimumContrast, LPDWORD pdwCurrentContrast,
                               LPDWORD pdwMaximumContrast)
{
    return getSetting(hMonitor, kContrast, pdwMinimumContrast, pdwCurrentContrast, pdwMaximumContrast);
}

BOOL WINAPI SetMonitorContrast(HANDLE hMonitor, DWORD dwNewContrast)
{
    return setSetting(hMonitor, kContrast, dwNewContrast);
}

BOOL WINAPI SaveCurrentMonitorSettings(HANDLE hMonitor)
{
    return SaveCurrentSettings(hMonitor);
}
