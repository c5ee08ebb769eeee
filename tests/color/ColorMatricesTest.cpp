// The engine's colour-space matrices against values computed here from the primaries, and
// against published matrices.
#include <color/IntelColorMathDisplay.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Reference {
    long double m[3][3];
};

// The determinant comes by cofactor expansion along the first row; each entry of the result is an
// adjugate entry divided by it.
Reference inverse(const Reference& a)
{
    const auto& m = a.m;
    const long double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                            m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Reference r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Cofactor of (j, i) over the determinant.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            r.m[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    }
    return r;
}

Reference product(const Reference& a, const Reference& b)
{
    Reference p{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                p.m[r][c] += a.m[r][k] * b.m[k][c];
    return p;
}

// RGB to XYZ from the chromaticities of red, green, blue and white: the primaries' XYZ at
// Y = 1 as columns, each scaled so that RGB (1, 1, 1) gives the white.
Reference rgbToXyz(const float (&xy)[8])
{
    // The columns are each primary's (x, y, 1 − x − y), scaled to sum 1 rather than to Y = 1; the
    // factors below rescale each column, so the difference does not matter.
    Reference p{};
    for (int i = 0; i < 3; ++i) {
        p.m[0][i] = xy[2 * i];
        p.m[1][i] = xy[2 * i + 1];
        p.m[2][i] = 1.0L - xy[2 * i] - xy[2 * i + 1];
    }
    const long double wx = xy[6], wy = xy[7];
    // For sRGB's x 0.3127, y 0.329 this white is (0.95046, 1, 1.08906).
    const long double white[3] = {wx / wy, 1.0L, (1.0L - wx - wy) / wy};
    const Reference pInverse = inverse(p);
    for (int c = 0; c < 3; ++c) {
        // s is row c of P⁻¹ times the white, so the three factors solve P·s = white.
        const long double s = pInverse.m[c][0] * white[0] + pInverse.m[c][1] * white[1] + pInverse.m[c][2] * white[2];
        for (int r = 0; r < 3; ++r)
            p.m[r][c] *= s;
    }
    return p;
}

// Von Kries in Bradford's cone space, with B's exact inverse.
Reference bradford(const long double (&from)[3], const long double (&to)[3])
{
    const Reference b{{{0.8951L, 0.2664L, -0.1614L}, {-0.7502L, 1.7135L, 0.0367L}, {0.0389L, -0.0685L, 1.0296L}}};
    Reference scale{};
    for (int i = 0; i < 3; ++i) {
        // Both whites go into cone space; the diagonal of their response ratios, framed by B and
        // its inverse, maps XYZ under from to XYZ under to.
        const long double source = b.m[i][0] * from[0] + b.m[i][1] * from[1] + b.m[i][2] * from[2];
        const long double destination = b.m[i][0] * to[0] + b.m[i][1] * to[1] + b.m[i][2] * to[2];
        scale.m[i][i] = destination / source;
    }
    return product(product(inverse(b), scale), b);
}

// Each array is red x, red y, green x, green y, blue x, blue y, white x, white y; sRGB and Adobe
// RGB differ only in green.
constexpr float kSrgb[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.329f};
constexpr float kAdobeRgb[8] = {0.64f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f, 0.3127f, 0.329f};
// XYZ of the D65 and D50 whites at Y = 1; D65's X of 0.95047 is not quite the 0.95046 that sRGB's
// x 0.3127, y 0.329 gives.
constexpr long double kD65[3] = {0.95047L, 1.0L, 1.08883L};
constexpr long double kD50[3] = {0.96422L, 1.0L, 0.82521L};

long double whiteOf(const float (&xy)[8], int i)
{
    const long double wx = xy[6], wy = xy[7];
    const long double white[3] = {wx / wy, 1.0L, (1.0L - wx - wy) / wy};
    return white[i];
}

// The tolerance is per case, because published matrices are held only to what their decimals
// allow.
struct MatrixCase {
    std::string what;
    sColorMatrix actual;
    Reference expected;
    double tolerance;
};

class ColorMatricesTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts from a fresh Init.
    ColorMatricesTest() : engine(nullptr, "DEL40EE") { engine.Init(0); }

    IntelColorMathDisplay engine;
};

TEST_F(ColorMatricesTest, SpacesAndAdaptationMatchIndependentValues)
{
    // Adaptation starts from sRGB's own white, derived from its x and y, rather than from kD65.
    const long double srgbWhite[3] = {whiteOf(kSrgb, 0), whiteOf(kSrgb, 1), whiteOf(kSrgb, 2)};
    sColorMatrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const sColorVector d65{{0.95047f, 1.0f, 1.08883f}};
    const sColorVector d50{{0.96422f, 1.0f, 0.82521f}};
    sColorMatrix d65ToD50{};
    // Adapting the identity leaves the bare D65 to D50 matrix, so it can be checked against
    // bradford and the published values.
    ColorMathDisplay::AdaptMatrix(&identity, &d65, &d65ToD50, &d50);

    const MatrixCase cases[] = {
        {"sRGB to XYZ", engine.SrgbSpace().rgbToXyz, rgbToXyz(kSrgb), 1e-6},
        {"XYZ to sRGB", engine.SrgbSpace().xyzToRgb, inverse(rgbToXyz(kSrgb)), 1e-6},
        {"Adobe RGB to XYZ", engine.AdobeRgbSpace().rgbToXyz, rgbToXyz(kAdobeRgb), 1e-6},
        {"XYZ to Adobe RGB", engine.AdobeRgbSpace().xyzToRgb, inverse(rgbToXyz(kAdobeRgb)), 1e-6},
        // IEC 61966-2-1 gives the sRGB matrix to four decimals.
        {"sRGB to XYZ, published",
         engine.SrgbSpace().rgbToXyz,
         {{{0.4124L, 0.3576L, 0.1805L}, {0.2126L, 0.7152L, 0.0722L}, {0.0193L, 0.1192L, 0.9505L}}},
         0.5e-4},
        // Adobe RGB (1998) gives its matrix to five decimals.
        {"Adobe RGB to XYZ, published",
         engine.AdobeRgbSpace().rgbToXyz,
         {{{0.57667L, 0.18556L, 0.18823L}, {0.29734L, 0.62736L, 0.07529L}, {0.02703L, 0.07069L, 0.99134L}}},
         0.5e-4},
        {"Bradford D65 to D50", d65ToD50, bradford(kD65, kD50), 1e-6},
        // The published Bradford D65 to D50 matrix, seven decimals.
        {"Bradford D65 to D50, published",
         d65ToD50,
         {{{1.0478112L, 0.0228866L, -0.0501270L}, {0.0295424L, 0.9904844L, -0.0170491L},
           {-0.0092345L, 0.0150436L, 0.7521316L}}},
         1e-6},
        {"sRGB under D50", engine.SrgbSpace().adapted[kWhiteD50], product(bradford(srgbWhite, kD50), rgbToXyz(kSrgb)),
         1e-6},
        {"sRGB under illuminant A", engine.SrgbSpace().adapted[kWhiteA],
         product(bradford(srgbWhite, {1.0985L, 1.0L, 0.35585L}), rgbToXyz(kSrgb)), 1e-6},
        {"XYZ under D75 to sRGB", engine.SrgbSpace().adaptedInverse[kWhiteD75],
         inverse(product(bradford(srgbWhite, {0.94972L, 1.0L, 1.22638L}), rgbToXyz(kSrgb))), 1e-6},
    };
    for (const MatrixCase& c : cases)
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(c.actual.m[r][col], double(c.expected.m[r][col]), c.tolerance)
                    << c.what << " [" << r << "][" << col << "]";
}

TEST_F(ColorMatricesTest, AWhiteOfRgbOnesIsTheSpacesWhite)
{
    // Rows of the sRGB matrix sum to the white of x 0.3127, y 0.329 (single precision), up to
    // the single-precision cofactors of the inversion that scales the primaries.
    const sColorMatrix& m = engine.SrgbSpace().rgbToXyz;
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(m.m[r][0] + m.m[r][1] + m.m[r][2], double(whiteOf(kSrgb, r)), 1e-7) << r;
}

TEST_F(ColorMatricesTest, InversionRefusesNearSingularMatricesAndKeepsTheDestination)
{
    const sColorMatrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    sColorMatrix out{};
    ASSERT_TRUE(ColorMathDisplay::InvertMatrix(&out, &identity));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out.m[r][c], r == c ? 1.0 : 0.0);

    const sColorMatrix marker{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    const sColorMatrix nearlySingular{{{5e-7, 0, 0}, {0, 1, 0}, {0, 0, 1}}};   // determinant 5e-7
    const sColorMatrix rankTwo{{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}};
    const sColorMatrix notANumber{{{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Determinant 5e-7 is refused while 2e-6 below is accepted, so the refusal threshold lies
    // between them; the rank-two matrix has determinant 0, and NaN is refused too; in each refusal
    // out keeps its 7s.
    for (const sColorMatrix* m : {&nearlySingular, &rankTwo, &notANumber}) {
        out = marker;
        EXPECT_FALSE(ColorMathDisplay::InvertMatrix(&out, m));
        EXPECT_EQ(out.m[1][2], 7.0);
    }
    const sColorMatrix small{{{2e-6, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ASSERT_TRUE(ColorMathDisplay::InvertMatrix(&out, &small));
    // 1 / 2e-6 = 5e5, with 0.1 of slack.
    EXPECT_NEAR(out.m[0][0], 5e5, 1e-1);
}

TEST_F(ColorMatricesTest, DegeneratePrimariesAreRefusedWithoutTouchingTheResult)
{
    const sColorMatrix marker{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    const double red[2] = {0.64, 0.33};
    const double sameAsRed[2] = {0.64, 0.33};
    const double zero[2] = {0, 0};
    // (0.395, 0.195) is the midpoint of red (0.64, 0.33) and blue (0.15, 0.06), so those primaries
    // enclose no area; the last white lies outside the triangle the primaries span.
    struct Case {
        const char* what;
        const double* red;
        double gx, gy, bx, by, wx, wy;
    } cases[] = {
        {"two primaries alike", sameAsRed, 0.64, 0.33, 0.15, 0.06, 0.3127, 0.329},
        {"primaries on a line", red, 0.395, 0.195, 0.15, 0.06, 0.3127, 0.329},
        {"white at y 0", red, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.0},
        {"all zero", zero, 0, 0, 0, 0, 0, 0},
        {"white outside the primaries", red, 0.30, 0.60, 0.15, 0.06, 0.05, 0.8},
    };
    for (const Case& c : cases) {
        sColorMatrix out = marker;
        // Each refusal must leave out untouched, so the marker 7 still sits in its first entry.
        EXPECT_FALSE(engine.ComputeRgbToXyz(&out, c.red, c.gx, c.gy, c.bx, c.by, c.wx, c.wy)) << c.what;
        EXPECT_EQ(out.m[0][0], 7.0) << c.what;
    }
}

TEST_F(ColorMatricesTest, BradfordWithEqualWhitesKeepsTheColour)
{
    // With equal whites every cone scale is 1, so the adaptation returns the colour as it was, to
    // 1e-6.
    const sColorVector white{{0.95047, 1.0, 1.08883}};
    const sColorVector colour{{0.4124, 0.2126, 0.0193}};
    sColorVector out{};
    ColorMathDisplay::AdaptXyz(&white, &colour, &white, &out);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out.v[i], colour.v[i], 1e-6) << i;
}

} // namespace
