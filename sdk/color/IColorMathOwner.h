#pragma once
// What the colour-math engine asks of the display that owns it. The display implements it and
// hands itself to the engine it creates; the engine never owns the display.
#include <string>

class IColorMathOwner {
public:
    // The display's index among the SDK's displays (0 to 8).
    virtual int ColorMathDisplayIndex() = 0;
    // The Windows display device whose gamma ramp the engine sets ("\\.\DISPLAY2"); empty when
    // the display has none.
    virtual std::string ColorMathDeviceName() = 0;
    // The EDID chromaticity of red, green, blue or white (which 0 to 3) as the display's
    // information properties word it ("Rx 0.640 - Ry 0.330"); empty when the display has no EDID.
    virtual std::string ColorMathChromaticity(int which) = 0;

protected:
    ~IColorMathOwner() = default;
};
