/*
 * Decides which DPI a process is told a monitor has from its declared awareness: this process
 * reads the machine's process settings, other processes their traits on the simulated desktop, and
 * dpiSeenBy turns an awareness into a per-source, system or 96 DPI.
 */
#include "Scaling.h"

#include <sim/Machine.h>
#include <sim/ProcessSettings.h>

namespace win32::display {

constexpr UINT kUnscaledDpi = 96;

Awareness ownAwareness()
{
    // A process that declared nothing gets the awareness whose value is 0.
    const int declared = sim::Machine::current().component<sim::ProcessSettings>().dpiAwareness().value_or(0);
    return static_cast<Awareness>(declared);
}

std::optional<Awareness> awarenessOf(DWORD processId)
{
    if (processId == GetCurrentProcessId())
        return ownAwareness();
    const auto process = sim::Machine::current().component<sim::Desktop>().process(processId);
    if (!process)
        return std::nullopt;
    return process->traits.dpiAwareness;
}

UINT dpiSeenBy(Awareness awareness, const sim::DisplayState& state, size_t source)
{
    switch (awareness) {
    case Awareness::PerMonitor:
        return state.dpiOf(source);
    case Awareness::System:
        return state.dpi;
    default:
        return kUnscaledDpi;
    }
}

} // namespace win32::display
