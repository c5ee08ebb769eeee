#pragma once
// The gamut ADL is given for a colour matrix: the matrix's columns are read as mixes of sRGB's
// primaries (columns 0, 1 and 2 the new red, green and blue), and the chromaticities of those
// mixes, with sRGB's white, become the custom gamut in ADL's units of 1/10000 (cut toward zero).
// The matrix is not limited to 0..1: negative terms move a primary inside the sRGB triangle,
// which is what an emulation of a smaller gamut needs.
#include "color/ColorRecord.h"

namespace AmdMatrixGamut {

// The gamut data for nine doubles, row-major; the settings are 3, 16 and 16. A column that
// mixes to black gives the coordinates 0, 0.
sAdlGamutData FromMatrix(const double matrix[9]);

} // namespace AmdMatrixGamut
