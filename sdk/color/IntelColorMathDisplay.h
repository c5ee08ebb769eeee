#pragma once
// The colour-math engine of a display on an Intel adapter (both Intel back ends). Its vendor
// record is the base one: the current colour matrix as nine doubles.
#include "ColorMathDisplay.h"

class IntelColorMathDisplay : public ColorMathDisplay {
public:
    IntelColorMathDisplay(IColorMathOwner* display, std::string name);

    // The colour-space conversion data: the matrix, limited to [0, 1], as matrix B in column
    // order, enabled.
    int BuildVendorMatrix(const sColorMatrix* in, sColorRecord* out) override;
};
