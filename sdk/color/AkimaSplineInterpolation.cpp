/*
 * Fits an Akima spline by deriving a slope at each point from the neighbouring secant slopes, then
 * handing points, values and slopes to the inner cubic Hermite spline. Each interior slope weights
 * each side's secant by how much the secants change on the other side. The two first and the two
 * last points take the slope of the parabola through the three end points.
 */
#include "AkimaSplineInterpolation.h"

#include <cmath>
#include <stdexcept>

namespace {

// Weights this small count as zero: ten units in the last place of 1.
constexpr double kZeroTolerance = 10.0 * 1.1102230246251565e-16;

// NaN and infinity never count as zero.
bool isZero(double w)
{
    return std::isfinite(w) && std::fabs(w) < kZeroTolerance;
}

// The slope at x[t] of the parabola through points a, b and c.
double threePointSlope(const std::vector<double>& x, const std::vector<double>& y, size_t t, size_t a, size_t b,
                       size_t c)
{
    const double B = x[b] - x[a];
    const double C = x[c] - x[a];
    // Solves y = y[a] + a1 (x - x[a]) + a2 (x - x[a])^2 through points b and c, then
    // differentiates at x[t].
    const double a2 = (y[c] - y[a] - (C / B) * (y[b] - y[a])) / (C * C - C * B);
    const double a1 = (y[b] - y[a] - a2 * B * B) / B;
    return 2 * a2 * (x[t] - x[a]) + a1;
}

} // namespace

void AkimaSplineInterpolation::SetPoints(const std::vector<double>& x, const std::vector<double>& y)
{
    if (x.empty())
        throw std::runtime_error("Points Array Empty!");
    if (y.empty())
        throw std::runtime_error("Values Array Empty!");
    // Five points are needed so that at least one point, index 2, has two secants on each side.
    if (x.size() < 5)
        throw std::runtime_error("Points Array Size out of range.");
    if (y.size() != x.size())
        throw std::runtime_error("ArgumentVectorsSameLength");
    SplineInterpolation::RequireIncreasing(x);

    const size_t n = x.size();
    std::vector<double> differences(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
        differences[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    std::vector<double> weights(n - 1);
    for (size_t i = 1; i + 1 < n; ++i)
        weights[i] = std::fabs(differences[i] - differences[i - 1]);

    std::vector<double> slopes(n);
    for (size_t i = 2; i + 2 < n; ++i) {
        const double before = weights[i - 1];
        const double after = weights[i + 1];
        // Both weights are zero when each neighbouring pair of secants agrees: with secants 1, 1,
        // 3, 3 the slope at 2 is the spacing-weighted mean, which is 2 for even spacing. With
        // secants 0, 0, 1, 5 the weights are 0 and 4, so the slope stays 0.
        if (isZero(before) && isZero(after))
            slopes[i] = ((x[i + 1] - x[i]) * differences[i - 1] + (x[i] - x[i - 1]) * differences[i]) /
                        (x[i + 1] - x[i - 1]);
        else
            slopes[i] = (after * differences[i - 1] + before * differences[i]) / (before + after);
    }
    slopes[0] = threePointSlope(x, y, 0, 0, 1, 2);
    slopes[1] = threePointSlope(x, y, 1, 0, 1, 2);
    slopes[n - 2] = threePointSlope(x, y, n - 2, n - 3, n - 2, n - 1);
    slopes[n - 1] = threePointSlope(x, y, n - 1, n - 3, n - 2, n - 1);
    inner_.SetPoints(x, y, slopes);
}
