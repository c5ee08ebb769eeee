#pragma once
// A display as the colour-math engine sees it: an index, a device name and the EDID's
// chromaticities worded as the display's information properties word them.
#include <color/IColorMathOwner.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace test {

class FakeColorDisplay : public IColorMathOwner {
public:
    int index = 0;
    std::string deviceName;
    std::array<std::string, 4> chromaticities;  // empty: no EDID

    int ColorMathDisplayIndex() override { return index; }
    std::string ColorMathDeviceName() override { return deviceName; }
    std::string ColorMathChromaticity(int which) override { return chromaticities.at(which); }
};

// One EDID coordinate: its high byte and two low bits, in units of 1/1024.
inline double edidCoordinate(const std::vector<unsigned char>& edid, int highByte, int lowByte, int shift)
{
    return ((edid.at(highByte) << 2) | ((edid.at(lowByte) >> shift) & 3)) / 1024.0;
}

// "Rx 0.640 - Ry 0.330" and the like for red, green, blue and white of an EDID.
inline std::array<std::string, 4> chromaticityTexts(const std::vector<unsigned char>& edid)
{
    static constexpr const char* kFormats[4] = {"Rx %.3f - Ry %.3f", "Gx %.3f - Gy %.3f", "Bx %.3f - By %.3f",
                                                "Wx %.3f - Wy %.3f"};
    std::array<std::string, 4> texts;
    for (int which = 0; which < 4; ++which) {
        // x of primary k sits in byte 27 + 2k, y in 28 + 2k; their low bits in 25 (red, green)
        // and 26 (blue, white), two bits each from the top.
        const int lowByte = which < 2 ? 25 : 26;
        const int shift = which % 2 == 0 ? 6 : 2;
        const double x = edidCoordinate(edid, 27 + 2 * which, lowByte, shift);
        const double y = edidCoordinate(edid, 28 + 2 * which, lowByte, shift - 2);
        char text[32];
        std::snprintf(text, sizeof(text), kFormats[which], x, y);
        texts[which] = text;
    }
    return texts;
}

} // namespace test
