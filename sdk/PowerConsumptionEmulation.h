#pragma once
// Some monitors (PnP id "HWP") take the power-consumption codes 0xEF and 0xF0 without their
// firmware having them; the SDK then keeps what was written in the registry instead: an 11-byte
// record under the key the runtime setting "WrapperPowerConsumptionRegPath" names, in the value
// named by the display's PnP id. Byte 0 holds the high byte of the last 0xEF value, bytes 2k-1
// and 2k the last 0xF0 value written while slot k (1 to 5, the low byte of the last 0xEF
// value, kept in "WrapperPowerConsumptionTablePointer") was selected.

// The emulation needs the record's key; without the setting the monitor gets the write.
bool PowerConsumptionEmulationConfigured();
// Stores a write of code 0xEF or 0xF0 for the display's PnP id; false when the record cannot be
// written or 0xF0 finds no slot from 1 to 5 selected.
bool EmulatePowerConsumptionWrite(const char* pnpId, int code, int value);
