#pragma once
// The user's switch for all the brand's hotkeys, "EnableHotkey" in the product key of the user
// hive. It is a REG_DWORD value holding a single data byte (1 on, 0 off), the form the program
// has always written and reads back.
#include <SaveAnswer.h>

namespace VMK {

// On only when the value is a REG_DWORD of exactly one byte holding 1: a missing value, or one of
// another type or size, reads as off.
bool ReadHotkeySwitch();
// Writes the one byte, creating the product key when it is missing; refused with the registry's
// reason when that fails.
SaveAnswer WriteHotkeySwitch(bool on);

} // namespace VMK
