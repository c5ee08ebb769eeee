/*
 * Validates points, values and slopes, then turns each interval into four cubic coefficients. It
 * hands these with the knots to the inner spline, which the inherited evaluations then use.
 */
#include "CubicHermiteSplineInterpolation.h"

#include <stdexcept>

void CubicHermiteSplineInterpolation::SetPoints(const std::vector<double>& x, const std::vector<double>& y,
                                                const std::vector<double>& slopes)
{
    if (x.empty())
        throw std::runtime_error("Points Array Empty!");
    if (y.empty())
        throw std::runtime_error("Values Array Empty!");
    if (slopes.empty())
        throw std::runtime_error("Points Array Empty!");
    if (x.size() < 2)
        throw std::runtime_error("Points Array Size out of range.");
    if (y.size() != x.size() || slopes.size() != x.size())
        throw std::runtime_error("ArgumentVectorsSameLength");
    // Every check throws before inner_ is touched, so a rejected call leaves the previous spline
    // in place.
    SplineInterpolation::RequireIncreasing(x);

    const size_t n = x.size();
    std::vector<double> coefficients(4 * (n - 1));
    for (size_t i = 0; i + 1 < n; ++i) {
        const double h = x[i + 1] - x[i];
        const double* d = &slopes[i];
        coefficients[4 * i] = y[i];
        coefficients[4 * i + 1] = d[0];
        // With h = 1, y going from 0 to 1 and both slopes 0, these give 3 and -2, so the
        // interval's cubic is 3t² - 2t³ with t measured from x[i].
        coefficients[4 * i + 2] = (3 * (y[i + 1] - y[i]) - 2 * d[0] * h - d[1] * h) / (h * h);
        coefficients[4 * i + 3] = (d[0] * h + 2 * (y[i] - y[i + 1]) + d[1] * h) / (h * h * h);
    }
    inner_.SetCoefficients(x, coefficients);
}
