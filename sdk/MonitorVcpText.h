#pragma once
// The texts the display-information getter reads from the monitor over DDC/CI: the MCCS
// version (VCP 0xDF), the display controller (0xC8) and the firmware version (0xC9).
#include "SdkDisplayInterface.h"

#include <optional>
#include <string>

// The text for getter id 109, 110 or 111; nothing when the monitor gave no version (109).
std::optional<std::string> MonitorVcpText(VMKSDK::IDisplay* display, int id);
// The MCCS name of a display-controller maker (VCP 0xC8, low byte of the current value).
const char* DisplayControllerVendor(unsigned code);
