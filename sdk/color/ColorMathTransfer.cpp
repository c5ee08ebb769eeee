// Transfer functions: display gamma, a fixed gamma, sRGB and Rec. 709. The float forms keep
// the single-precision arithmetic the drivers' tables were built with.
#include "ColorMathDisplay.h"

#include <cmath>

namespace {

// 1 / 2.19921875 in single precision.
constexpr float kFixedGammaExponent = 0.45470693707466125f;
// 1 / 2.4 in single precision.
constexpr float kSrgbExponent = 0.4166666567325592f;

float signedPower(float x, float exponent)
{
    return x < 0.0f ? -std::pow(-x, exponent) : std::pow(x, exponent);
}

} // namespace

float ColorMathDisplay::EncodeDisplayGamma(float x) const
{
    return signedPower(x, float(1.0 / gamma_));
}

float ColorMathDisplay::EncodeGamma(float x) const
{
    return signedPower(x, kFixedGammaExponent);
}

float ColorMathDisplay::EncodeSrgb(float x) const
{
    // Negative values stay on the linear segment.
    if (x <= 0.0031308f)
        return 12.92f * x;
    return 1.055f * std::pow(x, kSrgbExponent) - 0.055f;
}

float ColorMathDisplay::EncodeRec709(float x) const
{
    // The breakpoint is compared at the argument's precision, so that 0.018 itself takes the
    // power segment as Rec. 709 has it (0.018 as a float lies just below the double 0.018).
    if (x <= -0.018f)
        return 0.099f - 1.099f * std::pow(-x, 0.45f);
    if (x < 0.018f)
        return float(4.5 * x);
    return 1.099f * std::pow(x, 0.45f) - 0.099f;
}

namespace {

template <typename Encode>
void encodeEach(sColorVector* v, Encode encode)
{
    for (double& value : v->v)
        value = encode(float(value));
}

} // namespace

void ColorMathDisplay::EncodeRec709Vector(sColorVector* v) const
{
    encodeEach(v, [this](float x) { return EncodeRec709(x); });
}

void ColorMathDisplay::EncodeGammaVector(sColorVector* v) const
{
    encodeEach(v, [this](float x) { return EncodeGamma(x); });
}

void ColorMathDisplay::EncodeSrgbVector(sColorVector* v) const
{
    encodeEach(v, [this](float x) { return EncodeSrgb(x); });
}

void ColorMathDisplay::EncodeDisplayGammaVector(sColorVector* v) const
{
    encodeEach(v, [this](float x) { return EncodeDisplayGamma(x); });
}

void ColorMathDisplay::EncodeMatrix(const sColorMatrix* in, int type, sColorMatrix* out) const
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const float x = float(in->m[r][c]);
            switch (type) {
            case 0:
                out->m[r][c] = EncodeDisplayGamma(x);
                break;
            case 2:
                out->m[r][c] = EncodeSrgb(x);
                break;
            case 3:
                out->m[r][c] = EncodeGamma(x);
                break;
            case 4:
                out->m[r][c] = EncodeRec709(x);
                break;
            default:
                out->m[r][c] = in->m[r][c];
                break;
            }
        }
    }
}

double ColorMathDisplay::SrgbToLinear(double x)
{
    const double a = std::fabs(x);
    const double linear = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
    return x < 0.0 ? -linear : linear;
}

double ColorMathDisplay::LinearToSrgb(double x)
{
    const double a = std::fabs(x);
    double encoded;
    if (a <= 0.0031308)
        encoded = 12.92 * a;
    else if (a == 1.0)
        encoded = 1.0;
    else
        encoded = 1.055 * std::pow(a, 1.0 / 2.4) - 0.055;
    return x < 0.0 ? -encoded : encoded;
}

double ColorMathDisplay::SignedRoot(double a, double b)
{
    return a >= 0.0 ? std::pow(a, 1.0 / b) : -std::pow(-a, 1.0 / b);
}
