#include "display/PlugSchedule.h"

#include "kernel/Kernel.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace win32::display {
namespace {

// Sleeps on the machine clock until `atMs` after the machine's start; false when the machine
// was replaced meanwhile (a test booted another one).
bool waitFor(sim::Machine& machine, uint64_t atMs)
{
    const uint64_t targetMs = machine.clock().startUs() / 1000 + atMs;
    for (;;) {
        if (&sim::Machine::current() != &machine)
            return false;
        const uint64_t nowMs = machine.clock().nowMs();
        if (nowMs >= targetMs)
            return true;
        Sleep(static_cast<DWORD>(std::min<uint64_t>(targetMs - nowMs, 0x7FFFFFFF)));
    }
}

void carryOut(sim::Machine& machine, sim::Displays& displays)
{
    for (const sim::PlugEvent& event : displays.plugSchedule()) {
        if (!waitFor(machine, event.atMs))
            return;
        if (event.plugIn)
            displays.plug(event.monitorId);
        else
            displays.unplug(event.monitorId);
    }
}

} // namespace

void followPlugSchedule(sim::Machine& machine, sim::Displays& displays)
{
    static std::atomic<sim::Displays*> followed{nullptr};
    if (followed.exchange(&displays) == &displays || displays.plugSchedule().empty())
        return;
    kernel::startMachineThread([&machine, &displays] { carryOut(machine, displays); });
}

} // namespace win32::display
