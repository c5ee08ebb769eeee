#pragma once
// The DDC/CI part of monovue-probe (--ddc): each active display as the program's DDC/CI plug-in
// (the brand's) knows it once it has enumerated, one JSON object per line with the keys "id",
// "name", "ddcci" (the display has a channel that speaks DDC/CI), "api" (the name of the back end
// that now serves it, null when none answers), "native" (the plug-in has switched every display
// to the display SDK's back end), "model" (the capabilities' model, null without DDC/CI), "moba"
// (the monitor lists the MOBA display mode) and "vcp" (the cached values, by code in
// hexadecimal, as the enumeration read them: the brand's codes among them).
// With `sdkBackEnd` the plug-in makes that switch before it starts; the display SDK then also
// writes its enumeration's progress lines (plain text) to the standard output.

// Answers the process exit code: 0, or 1 when the plug-ins could not be built or did not start.
int printDdc(bool sdkBackEnd);
