#pragma once
// A cubic Hermite spline: through given points with given slopes.
#include "ComposedSpline.h"
#include "SplineInterpolation.h"

#include <vector>

class CubicHermiteSplineInterpolation : public ComposedSpline<SplineInterpolation> {
public:
    // Points x (strictly increasing), values y and slopes d, all of one length, at least 2.
    // On bad input it throws and keeps what it had.
    void SetPoints(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& slopes);
};
