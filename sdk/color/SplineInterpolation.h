#pragma once
// A piecewise cubic: segment i covers [knot i, knot i + 1) with the polynomial
// c0 + c1 t + c2 t^2 + c3 t^3 in t = x - knot i. Points outside the knots extrapolate the
// first or last segment.
#include "ISpline.h"

#include <vector>

class SplineInterpolation : public ISpline {
public:
    bool CanDifferentiate() const override { return canDifferentiate_; }
    bool CanIntegrate() const override { return canIntegrate_; }
    double Value(double x) const override;
    double ValueAndDerivatives(double x, double* value, double* second) const override;
    double Derivative(double x) const override;
    double Integral(double x) const override;

    // Replaces the knots (ascending) and the four coefficients of each segment. On bad input
    // it throws and keeps what it had.
    void SetCoefficients(const std::vector<double>& knots, const std::vector<double>& coefficients);

    // Throws unless every knot lies above the one before it: a zero-width segment has no
    // polynomial, and a knot out of order breaks the segment search.
    static void RequireIncreasing(const std::vector<double>& knots);

private:
    int Segment(double x) const;

    bool canDifferentiate_ = true;
    bool canIntegrate_ = true;
    std::vector<double> knots_;
    std::vector<double> coefficients_;  // c0..c3 of segment i at 4i..4i+3
    int knotCount_ = 0;
};
