/*
 * Decoding fills each of the 1024 entries with one sRGB-to-linear value, shared by all three
 * channels. Ramp scales each channel's 256 ramp words from 0..65535 to 0..1 and fits an Akima
 * spline through them at linear-light knots. It then samples that spline at i / 1023, so entry
 * 1023 takes the spline's value at 1.0.
 */
#include "NVColorTables.h"

#include "color/AkimaSplineInterpolation.h"
#include "color/ColorMathDisplay.h"

#include <vector>

namespace NvColorTables {

Table Decoding()
{
    Table table{};
    for (int i = 0; i < kEntries; ++i) {
        const float d = static_cast<float>(ColorMathDisplay::SrgbToLinear(i / 1023.0));
        for (int c = 0; c < 3; ++c)
            table[i * 3 + c] = d;
    }
    return table;
}

Table Ramp(const VMKSDK::GammaRampRecord& ramp)
{
    std::vector<double> knots(256);
    for (int e = 0; e < 256; ++e)
        knots[e] = ColorMathDisplay::SrgbToLinear(e / 255.0);
    Table table{};
    for (int c = 0; c < 3; ++c) {
        std::vector<double> values(256);
        for (int e = 0; e < 256; ++e)
            values[e] = ramp.ramp[c][e] / 65535.0;
        AkimaSplineInterpolation spline;
        spline.SetPoints(knots, values);
        for (int i = 0; i < kEntries; ++i)
            table[i * 3 + c] = static_cast<float>(spline.Value(i / 1023.0));
    }
    return table;
}

} // namespace NvColorTables
