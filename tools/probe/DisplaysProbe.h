#pragma once
// The displays part of monovue-probe (--displays): each display as the displays plug-in knows
// it, one JSON object per line with exactly the keys "id", "uid", "manufacturer", "model",
// "name", "serial", "active", "primary", "screen" and "native" ([width, height, rate]).

// Answers the process exit code: 0, or 1 when the plug-in could not be built.
int printDisplays();
