#pragma once
// The colour-math engine of a display on an AMD adapter: its records describe colours by
// their chromaticities, as ADL's gamut calls take them.
#include "ColorMathDisplay.h"

class ATIColorMathDisplay : public ColorMathDisplay {
public:
    ATIColorMathDisplay(IColorMathOwner* display, std::string name);

    // An sXyRecord: the chromaticities of the native primaries through the current colour
    // matrix, and the white (6500 K when none was set). Hands a changed white over once.
    bool GetVendorRecord(void* out, unsigned size) override;
    // The gamut record of the matrix over the primaries the gamut mode chooses (0 and 32 the
    // native primaries, 64 sRGB); 0 when the mode chooses none or its primaries make no space.
    int BuildVendorMatrix(const sColorMatrix* in, sColorRecord* out) override;
    int SetGamutMode(int mode) override;
};
