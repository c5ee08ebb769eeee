// The process's DPI awareness: declared once, as on Windows, and recorded by the machine.
#include <shellscalingapi.h>

#include "display/Scaling.h"

#include <sim/ProcessSettings.h>

namespace {

sim::ProcessSettings& settings()
{
    return sim::Machine::current().component<sim::ProcessSettings>();
}

} // namespace

HRESULT WINAPI SetProcessDpiAwareness(PROCESS_DPI_AWARENESS value)
{
    if (value < PROCESS_DPI_UNAWARE || value > PROCESS_PER_MONITOR_DPI_AWARE)
        return E_INVALIDARG;
    if (settings().dpiAwareness())
        return E_ACCESSDENIED;
    settings().setDpiAwareness(value);
    return S_OK;
}

HRESULT WINAPI GetProcessDpiAwareness(HANDLE process, PROCESS_DPI_AWARENESS* value)
{
    if (!value)
        return E_INVALIDARG;
    if (!process || process == GetCurrentProcess()) {
        *value = static_cast<PROCESS_DPI_AWARENESS>(settings().dpiAwareness().value_or(PROCESS_DPI_UNAWARE));
        return S_OK;
    }
    const DWORD id = GetProcessId(process);
    if (!id)
        return GetLastError() == ERROR_ACCESS_DENIED ? E_ACCESSDENIED : E_INVALIDARG;
    const std::optional<win32::display::Awareness> awareness = win32::display::awarenessOf(id);
    if (!awareness)
        return E_INVALIDARG; // a process without windows or declaration here: the system's own
    *value = static_cast<PROCESS_DPI_AWARENESS>(*awareness);
    return S_OK;
}

BOOL WINAPI SetProcessDPIAware()
{
    // The older call makes an unaware process system-aware and leaves a declared one as it is.
    if (!settings().dpiAwareness())
        settings().setDpiAwareness(PROCESS_SYSTEM_DPI_AWARE);
    return TRUE;
}

BOOL WINAPI IsProcessDPIAware()
{
    return settings().dpiAwareness().value_or(PROCESS_DPI_UNAWARE) != PROCESS_DPI_UNAWARE;
}
