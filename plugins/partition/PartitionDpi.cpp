/*
 * Answers DPI questions through functions bound at run time, so each answer falls back when they
 * are absent. Monitor and rectangle queries give 0, a window falls back to its device context's
 * LOGPIXELSX, and a process query gives S_FALSE.
 */
#include "PartitionDpi.h"

#include "LateBoundFunctions.h"

#include <algorithm>

namespace VMK {

UINT dpiOfMonitor(HMONITOR monitor)
{
    const auto getDpiForMonitor = LateBoundFunctions::get().getDpiForMonitor;
    UINT x = 0;
    UINT y = 0;
    if (!monitor || !getDpiForMonitor || FAILED(getDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)))
        return 0;
    // The smaller axis wins: 144 by 120 gives 120.
    return std::min(x, y);
}

UINT dpiOfRect(const RECT& rect)
{
    return dpiOfMonitor(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
}

UINT dpiOfWindow(HWND window)
{
    const UINT dpi = dpiOfMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
    // A 0 from the monitor means it could not be asked, so the device context answers instead.
    return dpi ? dpi : logPixelsOfWindow(window);
}

UINT logPixelsOfWindow(HWND window)
{
    const HDC context = GetDC(window);
    if (!context)
        return 0;
    const int dpi = GetDeviceCaps(context, LOGPIXELSX);
    ReleaseDC(window, context);
    // A failing GetDeviceCaps is reported as 0 too.
    return dpi > 0 ? static_cast<UINT>(dpi) : 0;
}

HRESULT processDpiAwareness(HWND window, int& awareness)
{
    const auto getProcessDpiAwareness = LateBoundFunctions::get().getProcessDpiAwareness;
    if (!getProcessDpiAwareness)
        return S_FALSE;
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(window, &processId) || !processId)
        return E_INVALIDARG;
    // A null handle would ask about this process, so a process that cannot be opened is a
    // failure of its own.
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process) {
        const DWORD error = GetLastError();
        // An open failure that sets no error code still reports E_FAIL rather than success.
        return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    PROCESS_DPI_AWARENESS value = PROCESS_DPI_UNAWARE;
    const HRESULT result = getProcessDpiAwareness(process, &value);
    CloseHandle(process);
    if (SUCCEEDED(result))
        awareness = static_cast<int>(value);
    return result;
}

} // namespace VMK
