#pragma once
// The regamma ramps the AMD display computes from a gamma ramp: each channel's ramp is taken as
// a curve over the signal (knots at e / 255) and read at the points that the regamma stage
// feeds it, so that the display's ramp ends up behind the stage's encoding. Values are held to
// 0..1 before they become 16-bit entries.
#include "AdlTypes.h"
#include "SdkDisplayInterface.h"

namespace AmdRegammaRamp {

// Entry i reads the ramp at the sRGB encoding of i / 255: the identity ramp gives the sRGB curve.
Adl::RegammaR1 Srgb(const VMKSDK::GammaRampRecord& ramp);
// Entry i reads the ramp at (i / 255) to the power 1 / `gamma` (`gamma` above 0).
Adl::RegammaR1 Power(const VMKSDK::GammaRampRecord& ramp, double gamma);

} // namespace AmdRegammaRamp
