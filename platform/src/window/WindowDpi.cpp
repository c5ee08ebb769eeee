// GetDpiForWindow: the DPI of a window by the awareness of the process that owns it. Window
// rectangles stay physical pixels for every caller; only the DPI answered is scaled.
#include "WindowManager.h"
#include "display/DisplayModel.h"
#include "display/Scaling.h"

UINT WINAPI GetDpiForWindow(HWND window)
{
    using namespace win32::display;
    const auto described = win32::window::describe(window);
    if (!described) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Another real process on the machine is another instance of this program, which declares
    // the same awareness.
    const Awareness awareness = awarenessOf(described->processId).value_or(ownAwareness());
    const sim::DisplayState state = displays().state();
    const std::optional<size_t> source =
        sourceOfHandle(state, MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
    if (!source)
        return awareness == Awareness::Unaware ? 96 : state.dpi;
    return dpiSeenBy(awareness, state, *source);
}
