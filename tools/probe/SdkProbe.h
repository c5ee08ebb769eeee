#pragma once
// The display-SDK part of monovue-probe (--sdk): each display the SDK's driver selection found,
// one JSON object per line with the keys "port", "driverType", "driver" (the driver's API name),
// "pnpId", "monitorName", "serial", "ddcci" (the display's cache record says DDC/CI can be
// used), "vcp10" (the current brightness, null when unread) and "model" (the capabilities'
// model, null when none was read).

// Answers the process exit code: 0, or 1 when the SDK found no display.
int printSdk();
