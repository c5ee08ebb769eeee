// The common controls: initialising their classes is recorded; no control is drawn here.
#include <commctrl.h>

#include <sim/ProcessSettings.h>

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls)
{
    if (!controls || controls->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    sim::Machine::current().component<sim::ProcessSettings>().addCommonControls(controls->dwICC);
    return TRUE;
}

void WINAPI InitCommonControls()
{
    sim::Machine::current().component<sim::ProcessSettings>().addCommonControls(ICC_WIN95_CLASSES);
}
