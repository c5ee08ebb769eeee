#pragma once
// The 3D look-up table that changes saturation by hue: six weights, one at each of the hues of
// red, yellow, green, cyan, blue and magenta (CIE L*a*b* hue angles of the sRGB primaries and
// secondaries), interpolated linearly between them around the hue circle. Each non-grey entry's
// chroma (BT.601 U and V) is scaled by its weight; a weight above 1 is held back for colours
// already near full chroma and for colours very near grey, so that nothing clips or turns
// noisy.
#include "IntelControlTypes.h"

#include <array>
#include <cstdint>
#include <vector>

using SaturationWeights = std::array<double, 6>;

namespace IntelControlSaturation {

// The table of `n` steps per axis (entry (r, g, b) at (r x n + g) x n + b, three doubles each,
// the levels i / (n - 1)); kInvalidNullPointer for n = 0, which has no table.
IntelControl::Result Generate(const SaturationWeights& weights, std::uint32_t n, std::vector<double>& table);

// The colour's CIE L*a*b* hue as a fraction of a turn, [0, 1).
double HueOf(double r, double g, double b);
// The weight at a hue (a fraction of a turn).
double WeightAt(const SaturationWeights& weights, double hue);

} // namespace IntelControlSaturation
