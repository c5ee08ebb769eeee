/*
 * Evaluates a piecewise cubic stored as four power coefficients per segment. SetCoefficients
 * checks and stores the knots and coefficients. Segment finds the segment holding x by binary
 * search. Value, Derivative, ValueAndDerivatives and Integral then evaluate that segment's
 * polynomial at the offset from its left knot.
 */
#include "SplineInterpolation.h"

#include <stdexcept>

void SplineInterpolation::RequireIncreasing(const std::vector<double>& knots)
{
    for (size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] > knots[i - 1]))
            throw std::runtime_error("Points Array must be strictly increasing.");
}

void SplineInterpolation::SetCoefficients(const std::vector<double>& knots, const std::vector<double>& coefficients)
{
    // Every check runs before any member is assigned, so a throw leaves the stored spline as it
    // was. For example, 4 knots make 3 segments and need exactly 12 coefficients.
    if (knots.empty())
        throw std::runtime_error("Points Array Empty!");
    if (coefficients.empty())
        throw std::runtime_error("Coefficients Array Empty!");
    if (knots.size() < 2)
        throw std::runtime_error("Points Array Size out of range.");
    if (coefficients.size() != 4 * (knots.size() - 1))
        throw std::runtime_error("Coefficients Array size out of range.");
    RequireIncreasing(knots);
    // The copy is skipped when the argument is the stored vector itself.
    if (&knots != &knots_)
        knots_ = knots;
    if (&coefficients != &coefficients_)
        coefficients_ = coefficients;
    knotCount_ = int(knots_.size());
}

int SplineInterpolation::Segment(double x) const
{
    if (knotCount_ < 2)
        throw std::runtime_error("Spline has no points to evaluate.");
    if (knotCount_ == 2)
        return 0;
    // With knots 0, 1, 2, 3 and x = 2.5: mid 1 sets lo to 1, mid 2 sets lo to 2, then hi 3 equals
    // lo + 1 and segment 2 is returned. An x below the first knot ends at 0, and one past the last
    // knot ends at the last segment.
    int lo = 0;
    int hi = knotCount_ - 1;
    while (hi != lo + 1) {
        const int mid = (lo + hi) / 2;
        if (x < knots_[mid])
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

double SplineInterpolation::Value(double x) const
{
    const int i = Segment(x);
    const double t = x - knots_[i];
    const double* c = &coefficients_[4 * i];
    return ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
}

double SplineInterpolation::Derivative(double x) const
{
    const int i = Segment(x);
    const double t = x - knots_[i];
    const double* c = &coefficients_[4 * i];
    return 2 * t * c[2] + c[1] + 3 * t * t * c[3];
}

double SplineInterpolation::ValueAndDerivatives(double x, double* value, double* second) const
{
    const int i = Segment(x);
    const double t = x - knots_[i];
    const double* c = &coefficients_[4 * i];
    *value = ((c[3] * t + c[2]) * t + c[1]) * t + c[0];
    *second = 6 * t * c[3] + 2 * c[2];
    return 2 * t * c[2] + c[1] + 3 * t * t * c[3];
}

double SplineInterpolation::Integral(double x) const
{
    const int segment = Segment(x);
    // Integrates segment i's cubic from its left knot over width h. The sum runs from the first
    // knot to x, so an x below the first knot gives a negative result.
    const auto area = [this](int i, double h) {
        const double* c = &coefficients_[4 * i];
        return h * (c[0] + h * (c[1] / 2 + h * (c[2] / 3 + h * c[3] / 4)));
    };
    double sum = 0.0;
    for (int i = 0; i < segment; ++i)
        sum += area(i, knots_[i + 1] - knots_[i]);
    return sum + area(segment, x - knots_[segment]);
}
