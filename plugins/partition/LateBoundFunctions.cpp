/*
 * Looks up optional system functions by library and export name into one table, built on first use
 * and shared by the whole process; a missing library or export leaves that pointer null.
 */
#include "LateBoundFunctions.h"

namespace VMK {
namespace {

// Each lookup loads the library and never frees it, which keeps the module mapped for as long as
// its pointer is held.
template <typename Function>
Function lookUp(const wchar_t* library, const char* name)
{
    const HMODULE module = LoadLibraryW(library);
    if (!module)
        return nullptr;
    // GetProcAddress's generic pointer goes through void* to become the typed function pointer.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

LateBoundFunctions resolve()
{
    LateBoundFunctions functions;
    functions.getModuleFileNameEx =
        lookUp<LateBoundFunctions::GetModuleFileNameExWFunction>(L"psapi.dll", "GetModuleFileNameExW");
    functions.getDpiForMonitor =
        lookUp<LateBoundFunctions::GetDpiForMonitorFunction>(L"Shcore.dll", "GetDpiForMonitor");
    functions.getProcessDpiAwareness =
        lookUp<LateBoundFunctions::GetProcessDpiAwarenessFunction>(L"Shcore.dll", "GetProcessDpiAwareness");
    functions.getDpiForWindow = lookUp<LateBoundFunctions::GetDpiForWindowFunction>(L"User32.dll", "GetDpiForWindow");
    functions.getProcessHandleFromHwnd =
        lookUp<LateBoundFunctions::GetProcessHandleFromHwndFunction>(L"Oleacc.dll", "GetProcessHandleFromHwnd");
    return functions;
}

} // namespace

const LateBoundFunctions& LateBoundFunctions::get()
{
    // Static local initialisation runs resolve once, even when several threads call first
    // together.
    static const LateBoundFunctions functions = resolve();
    return functions;
}

} // namespace VMK
