/*
 * Fills the Intel colour-space conversion body from a colour matrix. It clamps a copy of the
 * matrix into clampedMatrix_, clears vendorRecord_, writes the matrix and enable flags, and copies
 * the record to the caller.
 */
#include "IntelColorMathDisplay.h"

IntelColorMathDisplay::IntelColorMathDisplay(IColorMathOwner* display, std::string name)
    : ColorMathDisplay(display, std::move(name), 0, 0)
{
}

int IntelColorMathDisplay::BuildVendorMatrix(const sColorMatrix* in, sColorRecord* out)
{
    // On a null pointer it returns 0 and leaves both members as they were.
    if (!in || !out)
        return 0;
    clampedMatrix_ = *in;
    ClampMatrix(&clampedMatrix_);
    ClearColorRecord(vendorRecord_);
    sCuiCscData& csc = vendorRecord_.body.intel;
    csc.bEnable = 1;
    // matrixB is written column by column, so m[0][1] lands in matrixB[3]; matrixA stays zero.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            csc.matrixB[c * 3 + r] = float(clampedMatrix_.m[r][c]);
    csc.dwFlag = 1;
    *out = vendorRecord_;
    return 1;
}
