#pragma once
// A spline built on an inner one: it answers evaluations from the inner spline, which it owns
// and builds, and its capabilities from its own flags.
#include "ISpline.h"

template <typename Inner>
class ComposedSpline : public ISpline {
public:
    bool CanDifferentiate() const override { return canDifferentiate_; }
    bool CanIntegrate() const override { return canIntegrate_; }
    double Value(double x) const override { return inner_.Value(x); }
    double ValueAndDerivatives(double x, double* value, double* second) const override
    {
        return inner_.ValueAndDerivatives(x, value, second);
    }
    double Derivative(double x) const override { return inner_.Derivative(x); }
    double Integral(double x) const override { return inner_.Integral(x); }

protected:
    Inner inner_;

private:
    bool canDifferentiate_ = true;
    bool canIntegrate_ = true;
};
