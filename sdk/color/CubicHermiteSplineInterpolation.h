#pragma once
// A cubic Hermite spline: through given points with given slopes.
#include "SplineInterpolation.h"

#include <vector>

class CubicHermiteSplineInterpolation : public ISpline {
public:
    bool CanDifferentiate() const override { return canDifferentiate_; }
    bool CanIntegrate() const override { return canIntegrate_; }
    double Value(double x) const override { return spline_.Value(x); }
    double ValueAndDerivatives(double x, double* value, double* second) const override
    {
        return spline_.ValueAndDerivatives(x, value, second);
    }
    double Derivative(double x) const override { return spline_.Derivative(x); }
    double Integral(double x) const override { return spline_.Integral(x); }

    // Points x (strictly increasing), values y and slopes d, all of one length, at least 2.
    // On bad input it throws and keeps what it had.
    void SetPoints(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& slopes);

private:
    bool canDifferentiate_ = true;
    bool canIntegrate_ = true;
    SplineInterpolation spline_;
};
