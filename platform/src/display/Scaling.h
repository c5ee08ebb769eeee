#pragma once
// Internal to the platform: which DPI a process is told a monitor has. Windows scales what a
// process sees by how the process declared itself: an unaware one always sees 96, a
// system-aware one the system DPI, a per-monitor-aware one each monitor's own.
#include <windows.h>

#include <sim/Desktop.h>
#include <sim/DisplayState.h>

#include <optional>

namespace win32::display {

using Awareness = sim::Desktop::DpiAwareness;

// The awareness this process declared (unaware until it declares one).
Awareness ownAwareness();
// The awareness of a process of the machine: this one or a simulated program's; none for an
// id the machine does not know.
std::optional<Awareness> awarenessOf(DWORD processId);
// The DPI a process of that awareness is told a desktop source has.
UINT dpiSeenBy(Awareness awareness, const sim::DisplayState& state, size_t source);

} // namespace win32::display
