#pragma once
// The look-up tables of NVAPI's colour control: 1024 entries of red, green and blue floats,
// entry i for the input i / 1023. The decoding table turns the sRGB signal into linear light;
// a ramp table turns linear light into the output signal that a 256-entry gamma ramp gives.
#include "SdkDisplayInterface.h"

#include <array>

namespace NvColorTables {

inline constexpr int kEntries = 1024;
using Table = std::array<float, kEntries * 3>;

Table Decoding();
// Each channel's ramp on knots placed at the sRGB decoding of e / 255, so that the identity
// ramp gives the sRGB encoding. Not clamped.
Table Ramp(const VMKSDK::GammaRampRecord& ramp);

} // namespace NvColorTables
