#pragma once
// The DDC/CI part of monovue-probe (--ddc): each active display as the DDC/CI plug-in of the
// program's product knows it once it has enumerated, one JSON object per line with the keys
// "id", "name", "ddcci" (the display has a channel that speaks DDC/CI), "api" (the back end that
// serves it, null when none was named), "model" (the capabilities' model, null without DDC/CI)
// and "vcp" (the cached values, by code in hexadecimal, as read at enumeration).
// With `sdkBackEnd` the plug-in reaches the monitors through the display SDK's back end, which
// also writes its enumeration's progress lines (plain text) to the standard output.

// Answers the process exit code: 0, or 1 when the plug-ins could not be built or did not start.
int printDdc(bool sdkBackEnd);
