/*
 * Builds R1 regamma records by fitting an Akima spline through each channel of a gamma ramp and
 * sampling it at 256 points given by a mapping of i / 255; Srgb and Power differ only in that
 * mapping.
 */
#include "AMDRegammaRamp.h"

#include "color/AkimaSplineInterpolation.h"
#include "color/ColorMathDisplay.h"

#include <algorithm>
#include <vector>

namespace AmdRegammaRamp {
namespace {

constexpr int kLevels = 256;

// The ramp's channels resampled at `points(i)` for i = 0 to 255.
template <class Points>
Adl::RegammaR1 resample(const VMKSDK::GammaRampRecord& ramp, Points points)
{
    std::vector<double> knots(kLevels);
    for (int e = 0; e < kLevels; ++e)
        knots[e] = e / 255.0;
    Adl::RegammaR1 record{};
    record.feature = Adl::kRegammaUseRamp;
    for (int c = 0; c < 3; ++c) {
        std::vector<double> values(kLevels);
        for (int e = 0; e < kLevels; ++e)
            values[e] = ramp.ramp[c][e] / 65535.0;
        AkimaSplineInterpolation spline;
        spline.SetPoints(knots, values);
        for (int i = 0; i < kLevels; ++i) {
            // Clamped then truncated: a spline value of 0.5 gives 32767, and any overshoot past
            // 1.0 gives 65535.
            const double value = std::clamp(spline.Value(points(i)), 0.0, 1.0);
            record.ramp[c][i] = static_cast<std::uint16_t>(value * 65535.0);
        }
    }
    return record;
}

} // namespace

Adl::RegammaR1 Srgb(const VMKSDK::GammaRampRecord& ramp)
{
    return resample(ramp, [](int i) {
        // The float casts round each sample point to float precision before the spline reads it.
        return static_cast<double>(static_cast<float>(ColorMathDisplay::LinearToSrgb(static_cast<float>(i / 255.0))));
    });
}

Adl::RegammaR1 Power(const VMKSDK::GammaRampRecord& ramp, double gamma)
{
    return resample(ramp, [gamma](int i) {
        return static_cast<double>(
            static_cast<float>(ColorMathDisplay::SignedRoot(static_cast<float>(i / 255.0), gamma)));
    });
}

} // namespace AmdRegammaRamp
