#pragma once
// A one-dimensional interpolator over doubles. Building one from bad input throws
// std::runtime_error with a text that names the fault; so does evaluating one without points.

class ISpline {
public:
    virtual ~ISpline() = default;

    virtual bool CanDifferentiate() const = 0;
    virtual bool CanIntegrate() const = 0;
    virtual double Value(double x) const = 0;
    // Writes the value and the second derivative at x; returns the first derivative.
    virtual double ValueAndDerivatives(double x, double* value, double* second) const = 0;
    virtual double Derivative(double x) const = 0;
    // The integral from the first knot to x.
    virtual double Integral(double x) const = 0;
};
