#pragma once
// An Akima spline: a cubic Hermite spline whose slopes come from the data, so that a single
// outlier does not make the curve swing between its neighbours.
#include "CubicHermiteSplineInterpolation.h"

#include <vector>

class AkimaSplineInterpolation : public ISpline {
public:
    bool CanDifferentiate() const override { return canDifferentiate_; }
    bool CanIntegrate() const override { return canIntegrate_; }
    double Value(double x) const override { return hermite_.Value(x); }
    double ValueAndDerivatives(double x, double* value, double* second) const override
    {
        return hermite_.ValueAndDerivatives(x, value, second);
    }
    double Derivative(double x) const override { return hermite_.Derivative(x); }
    double Integral(double x) const override { return hermite_.Integral(x); }

    // Points x (strictly increasing) and values y of one length, at least 5. On bad input it
    // throws and keeps what it had.
    void SetPoints(const std::vector<double>& x, const std::vector<double>& y);

private:
    bool canDifferentiate_ = true;
    bool canIntegrate_ = true;
    CubicHermiteSplineInterpolation hermite_;
};
