#pragma once
// The system functions that snapping looks up by library and name on first use and keeps: each
// exists only from some Windows version on, and a missing one turns the step that needs it into
// nothing.
#include <windows.h>
#include <shellscalingapi.h>

namespace VMK {

struct LateBoundFunctions {
    using GetModuleFileNameExWFunction = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
    using GetProcessDpiAwarenessFunction = HRESULT(WINAPI*)(HANDLE, PROCESS_DPI_AWARENESS*);
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    using GetProcessHandleFromHwndFunction = HANDLE(WINAPI*)(HWND);

    GetModuleFileNameExWFunction getModuleFileNameEx = nullptr;        // psapi.dll
    GetDpiForMonitorFunction getDpiForMonitor = nullptr;                // Shcore.dll
    GetProcessDpiAwarenessFunction getProcessDpiAwareness = nullptr;    // Shcore.dll
    GetDpiForWindowFunction getDpiForWindow = nullptr;                  // User32.dll
    GetProcessHandleFromHwndFunction getProcessHandleFromHwnd = nullptr; // Oleacc.dll

    // Looked up once for the process, on the first call from any thread; the libraries stay
    // loaded, as the pointers lead into them.
    static const LateBoundFunctions& get();
};

} // namespace VMK
