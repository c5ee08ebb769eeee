#pragma once
// The Intel graphics driver's display-pipeline switches in the registry: the values under HKLM
// "SOFTWARE\Intel\IGFX\DPP" that turn the software and hardware 3D look-up tables on, and bit
// 0x20 of the Intel adapter's "DisplayFeatureControl" below the video keys, which must be clear
// for the software table. Writing needs an elevated process.
namespace IntelDpp {

// "SupportedDPP", "EnabledDPP" = value, "CustomLUTVersion" = 106, "SupportedCustomLUT" = 1,
// then "EnabledDPP" again as 0 or 1; false when the key could not be written.
bool WriteSoftwareLutSwitches(int value);
// "EnableHardware3DLUT" = 0 or 1; false when the key could not be written.
bool WriteHardwareLutSwitch(int flag);
// Whether "EnableHardware3DLUT" reads as non-zero.
bool HardwareLutEnabled();
// Clears bit 0x20 of "DisplayFeatureControl" in the Intel adapters' video keys, keeping the
// value first found beside it so that RestoreDisplayFeatureControl can put it back.
void ClearDisplayFeatureBit();
// Puts the kept "DisplayFeatureControl" values back and forgets them.
void RestoreDisplayFeatureControl();

} // namespace IntelDpp
