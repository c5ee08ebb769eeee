/*
 * Builds a 3D look-up table that scales each colour's chroma by a weight chosen from its hue.
 * Generate walks an n x n x n grid of RGB levels and finds each point's hue with HueOf. It
 * interpolates the six hue weights with WeightAt and holds the result back with limited. It then
 * rescales the point's chroma in YUV and clamps the result to 0..1.
 */
#include "IntelControlSaturationTable.h"

#include <algorithm>
#include <cmath>

namespace IntelControlSaturation {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The hues of red, yellow, green, cyan, blue and magenta, as fractions of a turn.
constexpr std::array<double, 6> kBoundaries = {0.1111109784806705, 0.28571682845597457, 0.37782403959790056,
                                               0.5455264277978606, 0.8507900653829615,  0.9117427425126027};
// Above this chroma measure a weight above 1 is not applied; below the two small ones it fades.
constexpr double kChromaLimit = 0.4375;
constexpr double kNearGrey = 0.0029297;
constexpr double kNearGreyFade = 0.01074;

double linearOf(double v)
{
    // The sRGB transfer function, turning an encoded channel value into linear light.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double labF(double t)
{
    constexpr double delta = 6.0 / 29.0;
    // The CIELAB companding function: linear below (6/29)^3 and a cube root above it.
    return t > delta * delta * delta ? std::cbrt(t) : t * (29.0 / 6.0) * (29.0 / 6.0) / 3.0 + 4.0 / 29.0;
}

// The weight of a chroma increase, held back near full chroma and near grey.
double limited(double s, double u, double v)
{
    if (s <= 1.0)
        return s;
    const double m = 2.0 * std::max(std::fabs(v), u);
    if (m >= kChromaLimit)
        return 1.0;
    // The boost shrinks linearly as m nears the limit: s of 1.5 with u of 0.1 and v of 0.05 gives
    // m of 0.2 and s of about 1.271.
    s = 1.0 + (kChromaLimit - m) * (s - 1.0) / kChromaLimit;
    if (s > 1.0) {
        if (m <= kNearGrey)
            s = 1.0;
        else if (m <= kNearGreyFade)
            s = 1.0 + (m - kNearGrey) * (s - 1.0);
    }
    return s;
}

} // namespace

double HueOf(double r, double g, double b)
{
    const double lr = linearOf(r), lg = linearOf(g), lb = linearOf(b);
    const double x = (0.4123908 * lr + 0.35758434 * lg + 0.18048079 * lb) * 100.0 / 95.0489;
    const double y = (0.21263901 * lr + 0.71516868 * lg + 0.07219232 * lb) * 100.0 / 100.0;
    const double z = (0.01933082 * lr + 0.11919478 * lg + 0.95053215 * lb) * 100.0 / 108.884;
    const double a = 500.0 * (labF(x) - labF(y));
    const double bStar = 200.0 * (labF(y) - labF(z));
    double angle = std::atan2(bStar, a);
    if (angle < 0.0)
        angle += 2.0 * kPi;
    const double hue = angle / (2.0 * kPi);
    // An angle that rounds up to a full turn wraps to 0, so the hue stays in [0, 1).
    return hue >= 1.0 ? 0.0 : hue;
}

double WeightAt(const SaturationWeights& weights, double hue)
{
    int sector = 5;
    for (int k = 0; k < 6; ++k)
        if (kBoundaries[static_cast<size_t>(k)] <= hue)
            sector = k;
    // A hue between two boundaries blends their two weights linearly: hue 0.2 lies in sector 0 and
    // mixes weights 0 and 1.
    if (sector < 5) {
        const auto k = static_cast<size_t>(sector);
        return weights[k] + (weights[k + 1] - weights[k]) * (hue - kBoundaries[k]) / (kBoundaries[k + 1] - kBoundaries[k]);
    }
    // Hues above magenta or below red wrap across 0: hue 0.05 lies 0.1383 past magenta on a span
    // of 0.1994.
    const double d = hue >= kBoundaries[5] ? hue - kBoundaries[5] : hue + 1.0 - kBoundaries[5];
    return weights[5] + (weights[0] - weights[5]) * d / (kBoundaries[0] + 1.0 - kBoundaries[5]);
}

IntelControl::Result Generate(const SaturationWeights& weights, std::uint32_t n, std::vector<double>& table)
{
    if (n == 0)
        return IntelControl::kInvalidNullPointer;
    const size_t steps = n;
    table.assign(steps * steps * steps * 3, 0.0);
    // Levels run evenly from 0 to 1: with n of 17, index 8 is 0.5; a single sample gives 0.
    const auto level = [n](size_t i) { return n == 1 ? 0.0 : static_cast<double>(i) / (n - 1); };
    const bool identity = std::all_of(weights.begin(), weights.end(), [](double w) { return w == 1.0; });
    for (size_t r = 0; r < steps; ++r)
        for (size_t g = 0; g < steps; ++g)
            for (size_t b = 0; b < steps; ++b) {
                // Blue varies fastest: with n of 17, red 1, green 0 and blue 0 start at double
                // 867.
                double* entry = &table[((r * steps + g) * steps + b) * 3];
                const double R = level(r), G = level(g), B = level(b);
                entry[0] = R;
                entry[1] = G;
                entry[2] = B;
                // Greys have no hue and all-1 weights change nothing, so these points keep their
                // identity value.
                if (identity || (R == G && G == B))
                    continue;
                const double u = 0.436 * B - 0.14713 * R - 0.28886 * G;
                const double v = 0.615 * R - 0.51499 * G - 0.10001 * B;
                const double s = limited(WeightAt(weights, HueOf(R, G, B)), u, v);
                // The BT.601 luma is kept; only u and v are scaled by s.
                const double y = 0.299 * R + 0.587 * G + 0.114 * B;
                entry[0] = std::clamp(y + 1.13983 * v * s, 0.0, 1.0);
                entry[1] = std::clamp(y - 0.39465 * u * s - 0.5806 * v * s, 0.0, 1.0);
                entry[2] = std::clamp(y + 2.03211 * u * s, 0.0, 1.0);
            }
    return IntelControl::kSuccess;
}

} // namespace IntelControlSaturation
