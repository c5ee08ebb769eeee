#include "AMDMatrixGamut.h"

#include <cmath>
#include <cstdint>

namespace AmdMatrixGamut {
namespace {

// sRGB's primaries and white (x, y, Y), as ADL's gamut calls expect them.
struct Primary {
    float x, y, Y;
};
constexpr Primary kRed = {0.64f, 0.33f, 0.2126f};
constexpr Primary kGreen = {0.30f, 0.60f, 0.7152f};
constexpr Primary kBlue = {0.15f, 0.06f, 0.0722f};
constexpr Primary kWhite = {0.3127f, 0.329f, 1.0f};

struct Xyz {
    float X, Y, Z;
};

Xyz xyzOf(const Primary& p)
{
    return {p.x * p.Y / p.y, p.Y, (1.0f - p.x - p.y) * p.Y / p.y};
}

// x or y of a colour in ADL's units; 0 for black or a sum that makes no number.
std::int32_t units(double part, double X, double Y, double Z)
{
    const float sum = static_cast<float>(X) + static_cast<float>(Y) + static_cast<float>(Z);
    if (sum == 0.0f || !std::isfinite(sum))
        return 0;
    const float chromaticity = static_cast<float>(part) / sum;
    const float scaled = chromaticity * 10000.0f;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e9f)
        return 0;
    return static_cast<std::int32_t>(scaled);
}

} // namespace

sAdlGamutData FromMatrix(const double matrix[9])
{
    const Xyz red = xyzOf(kRed);
    const Xyz green = xyzOf(kGreen);
    const Xyz blue = xyzOf(kBlue);
    const Xyz white = xyzOf(kWhite);

    // P: the primaries' XYZ as columns; S = P^-1 white scales them to make the white.
    const double p[3][3] = {{red.X, green.X, blue.X}, {red.Y, green.Y, blue.Y}, {red.Z, green.Z, blue.Z}};
    double cofactor[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cofactor[r][c] = p[r1][c1] * p[r2][c2] - p[r1][c2] * p[r2][c1];
        }
    const double determinant = p[0][0] * cofactor[0][0] + p[0][1] * cofactor[0][1] + p[0][2] * cofactor[0][2];
    const double inverseDeterminant = static_cast<float>(1.0 / determinant);
    const double w[3] = {white.X, white.Y, white.Z};
    double scale[3];
    for (int r = 0; r < 3; ++r) {
        // Row r of the inverse is column r of the cofactors.
        scale[r] = 0;
        for (int c = 0; c < 3; ++c)
            scale[r] += cofactor[c][r] * inverseDeterminant * w[c];
    }
    double rgbToXyz[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rgbToXyz[r][c] = p[r][c] * scale[c];

    // Each column of the matrix is the RGB mix of one new primary.
    double mixed[3][3];  // [primary][X, Y, Z]
    for (int primary = 0; primary < 3; ++primary)
        for (int r = 0; r < 3; ++r) {
            mixed[primary][r] = 0;
            for (int k = 0; k < 3; ++k)
                mixed[primary][r] += rgbToXyz[r][k] * matrix[k * 3 + primary];
        }

    sAdlGamutData gamut{};
    gamut.feature = 3;
    gamut.predefinedGamut = 16;
    gamut.predefinedWhitePoint = 16;
    gamut.whiteX = units(white.X, white.X, white.Y, white.Z);
    gamut.whiteY = units(white.Y, white.X, white.Y, white.Z);
    std::int32_t* coordinates[3][2] = {
        {&gamut.redX, &gamut.redY}, {&gamut.greenX, &gamut.greenY}, {&gamut.blueX, &gamut.blueY}};
    for (int primary = 0; primary < 3; ++primary) {
        const double* xyz = mixed[primary];
        *coordinates[primary][0] = units(xyz[0], xyz[0], xyz[1], xyz[2]);
        *coordinates[primary][1] = units(xyz[1], xyz[0], xyz[1], xyz[2]);
    }
    return gamut;
}

} // namespace AmdMatrixGamut
