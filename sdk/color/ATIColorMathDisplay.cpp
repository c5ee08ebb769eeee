/*
 * Turns the colour-math state into AMD chromaticity records. GetVendorRecord reports the current
 * matrix applied to the native D65-adapted primaries, together with the white, and fills in a
 * default white the first time. BuildVendorMatrix converts a colour matrix into ADL gamut units
 * through the primaries that the stored gamut mode selects.
 */
#include "ATIColorMathDisplay.h"

#include "ColorTemperatureTable.h"

#include <cmath>
#include <cstring>

namespace {

// The white reported before any was set.
constexpr const sColorTemperature& kDefaultWhite = kColorTemperatures[2];
// Compile-time check that entry 2 of the temperature table is the 6500 K one, so a reordered table
// fails to build.
static_assert(kDefaultWhite.name[0] == '6' && kDefaultWhite.name[1] == '5', "the default white is 6500 K");

// A chromaticity in ADL's units of 1/10000, cut toward zero.
std::int32_t adlUnits(double chromaticity)
{
    // Truncation cuts toward zero: 0.31279 gives 3127 and -0.00004 gives 0.
    return std::int32_t(std::trunc(chromaticity * 10000.0));
}

} // namespace

ATIColorMathDisplay::ATIColorMathDisplay(IColorMathOwner* display, std::string name)
    : ColorMathDisplay(display, std::move(name), 16, 16)
{
}

bool ATIColorMathDisplay::GetVendorRecord(void* out, unsigned size)
{
    if (!out || size < sizeof(sXyRecord))
        return false;
    const sColorMatrix current = Widened(currentMatrix_);
    sColorMatrix m{};
    // m is the native D65-adapted matrix times the current matrix, so its columns are the XYZ of
    // each primary as displayed.
    TransformColumns(&current, &native_.adapted[kWhiteD65], &m);

    if (whiteX_ == 0.0f && whiteY_ == 0.0f) {
        whiteX_ = float(kDefaultWhite.x);
        whiteY_ = float(kDefaultWhite.y);
        whitePoint_.X = 0.95019746f;
        whitePoint_.Y = 1.0f;
        whitePoint_.Z = (1.0f - whiteX_ - whiteY_) / whiteY_;
    }
    const double x = whiteX_;
    const double y = whiteY_;
    const double z = double(float(1.0 - x - y)) / y;
    workingWhite_ = {{x / y, 1.0, z}};

    sXyRecord record{};
    const auto column = [&m](int c, int component) {
        return float(Chromaticity(m.m[component][c], m.m[0][c], m.m[1][c], m.m[2][c]));
    };
    record.redX = column(0, 0);
    record.redY = column(0, 1);
    record.greenX = column(1, 0);
    record.greenY = column(1, 1);
    record.blueX = column(2, 0);
    record.blueY = column(2, 1);
    // Chromaticity of (x/y, 1, z) gives back x and y: for x 0.3127 and y 0.329 the XYZ is about
    // (0.9505, 1, 1.0891), the sum is 3.0396, and 0.9505 / 3.0396 is 0.3127.
    record.whiteX = float(Chromaticity(x / y, x / y, 1.0, z));
    record.whiteY = float(Chromaticity(1.0, x / y, 1.0, z));

    // A white set by SetWhiteBalance is copied into whitePoint_ once, then the flag is dropped, so
    // later calls leave that point alone.
    if (whiteChanged_) {
        whiteChanged_ = false;
        whitePoint_ = {float(x / y), 1.0f, float(z)};
    }
    std::memcpy(out, &record, sizeof(record));
    return true;
}

int ATIColorMathDisplay::BuildVendorMatrix(const sColorMatrix* in, sColorRecord* out)
{
    if (!in || !out)
        return 0;
    const sXyYBlock none{};
    const sXyYBlock* primaries = &none;
    // Modes other than 0, 32 and 64 point at the zero block, whose white y of 0 makes
    // ComputeMatricesFromXyY fail and zero the working matrices.
    if (gamutMode_ == 0 || gamutMode_ == 32)
        primaries = &nativePrimaries_;
    else if (gamutMode_ == 64)
        primaries = &srgbXyY_;
    const bool built = ComputeMatricesFromXyY(primaries) && primaries != &none;
    // Copied even when the build failed; the matrices are then zero, every colour is black,
    // Chromaticity gives 0, and a record of zeros is written while 0 is returned.
    amdGamutRgbToXyz_ = workingRgbToXyz_;
    amdGamutXyzToRgb_ = workingXyzToRgb_;

    // The matrix's rows are the primaries' mixes; white is all three at full.
    sColorVector colours[4]{};
    // Row r of in is the RGB mix of output primary r, and its XYZ comes from the gamut's
    // RGB-to-XYZ matrix.
    for (int row = 0; row < 3; ++row) {
        const sColorVector mix{{in->m[row][0], in->m[row][1], in->m[row][2]}};
        MultiplyMatrixVector(&colours[row], &amdGamutRgbToXyz_, &mix);
    }
    const sColorVector full{{1.0, 1.0, 1.0}};
    MultiplyMatrixVector(&colours[3], &amdGamutRgbToXyz_, &full);
    const auto units = [](const sColorVector& xyz, int component) {
        return adlUnits(Chromaticity(xyz.v[component], xyz.v[0], xyz.v[1], xyz.v[2]));
    };

    ClearColorRecord(*out);
    out->gamutReference = 1;
    sAdlGamutData& gamut = out->body.amd;
    gamut.feature = 3;
    gamut.predefinedGamut = formatA_;
    gamut.predefinedWhitePoint = formatB_;
    gamut.whiteX = units(colours[3], 0);
    gamut.whiteY = units(colours[3], 1);
    gamut.redX = units(colours[0], 0);
    gamut.redY = units(colours[0], 1);
    gamut.greenX = units(colours[1], 0);
    gamut.greenY = units(colours[1], 1);
    gamut.blueX = units(colours[2], 0);
    gamut.blueY = units(colours[2], 1);
    return built ? 1 : 0;
}

int ATIColorMathDisplay::SetGamutMode(int mode)
{
    gamutMode_ = mode;
    return 1;
}
