#pragma once
// An Akima spline: a cubic Hermite spline whose slopes come from the data, so that a single
// outlier does not make the curve swing between its neighbours.
#include "ComposedSpline.h"
#include "CubicHermiteSplineInterpolation.h"

#include <vector>

class AkimaSplineInterpolation : public ComposedSpline<CubicHermiteSplineInterpolation> {
public:
    // Points x (strictly increasing) and values y of one length, at least 5. On bad input it
    // throws and keeps what it had.
    void SetPoints(const std::vector<double>& x, const std::vector<double>& y);
};
