// Colour temperature and transfer functions against published and hand-derived values.
#include <color/IntelColorMathDisplay.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// XYZ at Y = 1 of a chromaticity given in CIE 1960 u, v.
sColorVector fromUv(double u, double v)
{
    // d is the denominator of the CIE 1960 to 1931 conversion. For u 0.22511, v 0.33439: d =
    // 0.45022 - 2.67512 + 4 = 1.7751, so x ≈ 0.38045 and y ≈ 0.37676.
    const double d = 2 * u - 8 * v + 4;
    const double x = 3 * u / d;
    const double y = 2 * v / d;
    // Dividing by y scales the result to Y = 1: X = x / y and Z = (1 - x - y) / y.
    return {{x / y, 1.0, (1 - x - y) / y}};
}

// ComputeCct returns 0 on success and writes the temperature through its pointer. ASSERT_EQ ends
// the whole test at the first failing case. The points on the Planckian locus get a tolerance of
// 1e-3 K because each lies on its own isotherm, so no interpolation error is allowed. The named
// whites get 1 K.
TEST(ColorTemperatureTest, RobertsonTemperaturesOfKnownWhites)
{
    struct Case {
        const char* what;
        sColorVector xyz;
        double kelvin;
        double tolerance;
    } cases[] = {
        {"D65", {{0.95047, 1.0, 1.08883}}, 6502, 1.0},
        {"D50", {{0.96422, 1.0, 0.82521}}, 5002, 1.0},
        {"illuminant A", {{1.0985, 1.0, 0.35585}}, 2856, 1.0},
        {"equal energy", {{1.0, 1.0, 1.0}}, 5454, 1.0},
        // Points of the Planckian locus in Robertson's table lie on their own isotherm.
        {"locus at 4000 K", fromUv(0.22511, 0.33439), 4000, 1e-3},
        {"locus at 12500 K", fromUv(0.1874, 0.28668), 12500, 1e-3},
        {"locus at 1666.7 K", fromUv(0.33724, 0.36051), 1.0 / 0.0006, 1e-3},
    };
    for (const Case& c : cases) {
        double kelvin = 0;
        ASSERT_EQ(ColorMathDisplay::ComputeCct(&c.xyz, &kelvin), 0) << c.what;
        EXPECT_NEAR(kelvin, c.kelvin, c.tolerance) << c.what;
    }
}

// Black has no chromaticity, and the sRGB red primary lies far from the locus. Both return -1.
// Seeding kelvin with 42 shows that a failed call leaves the output untouched.
TEST(ColorTemperatureTest, NoTemperatureForBlackOrASaturatedColour)
{
    const sColorVector black{{0, 0, 0}};
    const sColorVector red{{0.4124, 0.2126, 0.0193}};
    for (const sColorVector* colour : {&black, &red}) {
        double kelvin = 42;
        EXPECT_EQ(ColorMathDisplay::ComputeCct(colour, &kelvin), -1);
        EXPECT_EQ(kelvin, 42);
    }
}

class TransferTest : public ::testing::Test {
protected:
    // The engine is built with no owner and an empty name, and the fixture makes a fresh one for
    // every test.
    TransferTest() : engine(nullptr, "") {}
    IntelColorMathDisplay engine;
};

TEST_F(TransferTest, SrgbAtItsBreakpointsAndForNegativeValues)
{
    // Below 0.0031308 linear light the encoding is 12.92 x; above, 1.055 x^(1/2.4) - 0.055.
    EXPECT_NEAR(engine.EncodeSrgb(0.0031308f), 12.92 * 0.0031308, 1e-7);
    // 0.0031309 lies just above the breakpoint, so it takes the power segment.
    EXPECT_NEAR(engine.EncodeSrgb(0.0031309f), 1.055 * std::pow(0.0031309, 1 / 2.4) - 0.055, 1e-6);
    EXPECT_NEAR(engine.EncodeSrgb(1.0f), 1.0, 1e-6);
    EXPECT_NEAR(engine.EncodeSrgb(0.214041f), 0.5, 1e-6);
    // A negative input takes the linear segment unmirrored: 12.92 x -0.5 = -6.46. LinearToSrgb
    // below mirrors the power curve instead.
    EXPECT_FLOAT_EQ(engine.EncodeSrgb(-0.5f), -6.46f);

    // 0.04045 is the decoding breakpoint, and it still takes the linear segment.
    EXPECT_NEAR(ColorMathDisplay::SrgbToLinear(0.04045), 0.04045 / 12.92, 1e-12);
    EXPECT_NEAR(ColorMathDisplay::SrgbToLinear(0.5), 0.2140411404, 1e-9);
    EXPECT_NEAR(ColorMathDisplay::SrgbToLinear(-0.5), -0.2140411404, 1e-9);
    EXPECT_EQ(ColorMathDisplay::LinearToSrgb(1.0), 1.0);
    // 12.92 x 0.0031308 = 0.040449936, so the encoder's linear branch includes its breakpoint.
    EXPECT_NEAR(ColorMathDisplay::LinearToSrgb(0.0031308), 0.04044994, 1e-8);
    EXPECT_NEAR(ColorMathDisplay::LinearToSrgb(0.2140411404), 0.5, 1e-9);
    EXPECT_EQ(ColorMathDisplay::LinearToSrgb(-0.5), -ColorMathDisplay::LinearToSrgb(0.5));
    // The round trip has to hold to 1e-12 on both segments, so the two breakpoints must agree.
    for (double x : {0.0, 0.001, 0.04, 0.2, 0.7, 1.0})
        EXPECT_NEAR(ColorMathDisplay::LinearToSrgb(ColorMathDisplay::SrgbToLinear(x)), x, 1e-12) << x;
}

TEST_F(TransferTest, Rec709TakesThePowerSegmentFromItsBreakpoint)
{
    // At exactly 0.018 the power segment is used: 1.099 x 0.018^0.45 - 0.099 ≈ 0.0813, where 4.5 x
    // 0.018 would give 0.081.
    const double power = 1.099 * std::pow(0.018, 0.45) - 0.099;  // 0.0812..., not 4.5 x 0.018
    EXPECT_NEAR(engine.EncodeRec709(0.018f), power, 1e-6);
    EXPECT_NEAR(engine.EncodeRec709(-0.018f), -power, 1e-6);
    EXPECT_NEAR(engine.EncodeRec709(0.0179f), 4.5 * 0.0179, 1e-7);
    // Below the breakpoint, negative values are mirrored through the linear segment: 4.5 x -0.01 =
    // -0.045.
    EXPECT_NEAR(engine.EncodeRec709(-0.01f), -0.045, 1e-7);
    EXPECT_NEAR(engine.EncodeRec709(1.0f), 1.0, 1e-6);
}

TEST_F(TransferTest, PowerLawsAreSignPreserving)
{
    // The engine's gamma is 2.19921875, and the fixed exponent is its reciprocal.
    const double encoded = std::pow(0.5, 1 / 2.19921875);
    EXPECT_NEAR(engine.EncodeGamma(0.5f), encoded, 1e-6);
    EXPECT_NEAR(engine.EncodeGamma(-0.5f), -encoded, 1e-6);
    EXPECT_NEAR(engine.EncodeDisplayGamma(0.5f), encoded, 1e-6);
    EXPECT_NEAR(engine.EncodeDisplayGamma(-0.25f), -std::pow(0.25, 1 / 2.19921875), 1e-6);
    // SignedRoot takes the root of the magnitude and restores the sign, so -8 and 3 give -2.
    EXPECT_DOUBLE_EQ(ColorMathDisplay::SignedRoot(8, 3), 2);
    EXPECT_DOUBLE_EQ(ColorMathDisplay::SignedRoot(-8, 3), -2);

    sColorVector v{{0.25, -0.5, 1.0}};
    // The vector is encoded element by element with the scalar sRGB curve, so -0.5 again becomes
    // -6.46.
    engine.EncodeSrgbVector(&v);
    EXPECT_NEAR(v.v[0], ColorMathDisplay::LinearToSrgb(0.25), 1e-6);
    EXPECT_FLOAT_EQ(float(v.v[1]), -6.46f);
    EXPECT_NEAR(v.v[2], 1.0, 1e-6);
}

TEST_F(TransferTest, EncodingAMatrixByType)
{
    // The matrix entries cover both sRGB segments, the 0.018 breakpoint, a negative value, and 1.
    const sColorMatrix in{{{0.25, 0.5, 1.0}, {0.0, 0.018, -0.5}, {0.1, 0.2, 0.3}}};
    struct Case {
        int type;
        double (*expected)(double);
    } cases[] = {
        {2, [](double x) { return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055; }},
        {3, [](double x) { return std::copysign(std::pow(std::fabs(x), 1 / 2.19921875), x); }},
        {1, [](double x) { return x; }},
        {9, [](double x) { return x; }},
    };
    // Type 2 expects the sRGB curve and type 3 the signed power law. Types 1 and 9 expect every
    // entry unchanged.
    for (const Case& c : cases) {
        sColorMatrix out{};
        engine.EncodeMatrix(&in, c.type, &out);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(out.m[r][col], c.expected(in.m[r][col]), 1e-6) << c.type << " " << r << col;
    }
}

} // namespace
