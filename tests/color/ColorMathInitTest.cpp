// What Init leaves in an engine: the native space from the display's EDID (or sRGB's when the
// EDID has none that make a space), and every matrix a number.
#include "FakeColorDisplay.h"

#include "support/TestEdids.h"

#include <color/ATIColorMathDisplay.h>
#include <color/IntelColorMathDisplay.h>
#include <color/NVidiaColorMathDisplay.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <type_traits>

namespace {

// Compilation stops here if ColorMathDisplay's destructor is not virtual, since deleting a derived
// engine through the base would then skip the derived destructor.
static_assert(std::has_virtual_destructor_v<ColorMathDisplay>, "engines are released through their base");

// Takes any matrix type whose member m is an array of rows, double or float alike, and fails at
// the first NaN or infinity.
template <typename Matrix>
bool finite(const Matrix& m)
{
    for (const auto& row : m.m)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// Every matrix the engine derives from its primaries.
::testing::AssertionResult everyMatrixFinite(const ColorMathDisplay& engine)
{
    for (const sColorSpace* space : {&engine.SrgbSpace(), &engine.AdobeRgbSpace(), &engine.NativeSpace()}) {
        if (!finite(space->rgbToXyz) || !finite(space->xyzToRgb))
            return ::testing::AssertionFailure() << "a space's own matrices";
        for (int k = 0; k < kReferenceWhiteCount; ++k)
            if (!finite(space->adapted[k]) || !finite(space->adaptedInverse[k]))
                return ::testing::AssertionFailure() << "an adapted matrix, white " << k;
    }
    if (!finite(engine.SrgbEmulation()) || !finite(engine.AdobeRgbEmulation()))
        return ::testing::AssertionFailure() << "an emulation matrix";
    // The native white is XYZ at Y = 1, that is (x/y, 1, (1−x−y)/y), so every component is
    // positive only when x > 0, y > 0 and x + y < 1.
    for (double v : engine.NativeWhite().v)
        if (!std::isfinite(v) || v <= 0)
            return ::testing::AssertionFailure() << "the native white";
    return ::testing::AssertionSuccess();
}

// Four of sRGB's eight coordinates are enough to tell the fallback from an EDID's own primaries.
void expectSrgbPrimaries(const sXyRecord& xy)
{
    EXPECT_FLOAT_EQ(xy.redX, 0.64f);
    EXPECT_FLOAT_EQ(xy.greenY, 0.60f);
    EXPECT_FLOAT_EQ(xy.blueX, 0.15f);
    EXPECT_FLOAT_EQ(xy.whiteY, 0.329f);
}

TEST(ColorMathInitTest, NativeSpaceComesFromTheEdid)
{
    const std::vector<unsigned char> edid = test::edidBytes("021_Dell_DEL40EE");
    test::FakeColorDisplay display;
    display.index = 2;
    display.deviceName = "\\\\.\\DISPLAY4";
    display.chromaticities = test::chromaticityTexts(edid);
    NVidiaColorMathDisplay engine(&display, "DEL40EE");
    // ASSERT rather than EXPECT, as every check below reads state that only a successful Init
    // fills in.
    ASSERT_EQ(engine.Init(0), 1);

    EXPECT_TRUE(everyMatrixFinite(engine));
    EXPECT_EQ(engine.DisplayIndex(), 2);
    EXPECT_EQ(engine.DeviceName(), "\\\\.\\DISPLAY4");
    EXPECT_EQ(engine.Name(), "DEL40EE");

    // The EDID's coordinates, as the property texts round them to three decimals.
    const double rx = std::round(test::edidCoordinate(edid, 27, 25, 6) * 1000) / 1000;
    const double wx = std::round(test::edidCoordinate(edid, 33, 26, 2) * 1000) / 1000;
    const double wy = std::round(test::edidCoordinate(edid, 34, 26, 0) * 1000) / 1000;
    EXPECT_NEAR(engine.NativeXy().redX, rx, 1e-6);
    EXPECT_NEAR(engine.NativeXy().whiteX, wx, 1e-6);
    EXPECT_NE(engine.NativeXy().redX, 0.64f) << "this monitor's red is not sRGB's";
    // For a white of x 0.313, y 0.329 this is X = 0.313 / 0.329 ≈ 0.9514 and Z = 0.358 / 0.329 ≈
    // 1.0881.
    EXPECT_NEAR(engine.NativeWhite().v[0], wx / wy, 1e-6);
    EXPECT_NEAR(engine.NativeWhite().v[2], (1 - wx - wy) / wy, 1e-6);

    // Native RGB (1, 1, 1) is the native white, seen under D65 as D65.
    const sColorVector ones{{1, 1, 1}};
    sColorVector white{};
    ColorMathDisplay::MultiplyMatrixVector(&white, &engine.NativeSpace().adapted[kWhiteNative], &ones);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(white.v[i], engine.NativeWhite().v[i], 1e-7);
    // adapted[kWhiteD65] carries the native white over to D65, so the same RGB ones must come out
    // as the D65 values.
    ColorMathDisplay::MultiplyMatrixVector(&white, &engine.NativeSpace().adapted[kWhiteD65], &ones);
    const double d65[3] = {0.95047, 1.0, 1.08883};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(white.v[i], d65[i], 1e-6);

    // sRGB white shows as (nearly) the native white: the two D65s differ in the fourth decimal.
    for (const auto& row : engine.SrgbEmulation().m)
        EXPECT_NEAR(row[0] + row[1] + row[2], 1.0, 2e-3);
}

// Init's result is ignored because a fallback must leave finite matrices too.
TEST(ColorMathInitTest, EveryRealEdidGivesFiniteMatrices)
{
    int fromEdid = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MONOVUE_TEST_DATA) + "/edid")) {
        if (entry.path().extension() != ".bin")
            continue;
        test::FakeColorDisplay display;
        display.chromaticities = test::chromaticityTexts(test::edidBytes(entry.path().stem().string()));
        ATIColorMathDisplay engine(&display, "");
        engine.Init(0);
        EXPECT_TRUE(everyMatrixFinite(engine)) << entry.path().filename();
        // Red x or green x away from sRGB's 0.64 and 0.30 means the primaries came from the EDID,
        // not the fallback.
        if (engine.NativeXy().redX != 0.64f || engine.NativeXy().greenX != 0.30f)
            ++fromEdid;
    }
    EXPECT_GT(fromEdid, 40) << "most real monitors have primaries of their own";
}

TEST(ColorMathInitTest, WithoutUsablePrimariesTheNativeSpaceIsSrgb)
{
    // Each case's texts cannot yield a space: nothing at all, zeros, a white at y 0 that would
    // divide by zero, a green equal to red that makes the primary matrix singular, or numbers that
    // don't parse.
    struct Case {
        const char* what;
        std::array<std::string, 4> texts;
    } cases[] = {
        {"no EDID", {}},
        {"all zero", {"Rx 0.000 - Ry 0.000", "Gx 0.000 - Gy 0.000", "Bx 0.000 - By 0.000", "Wx 0.000 - Wy 0.000"}},
        {"white at y 0", {"Rx 0.640 - Ry 0.330", "Gx 0.300 - Gy 0.600", "Bx 0.150 - By 0.060", "Wx 0.313 - Wy 0.000"}},
        {"green on red", {"Rx 0.640 - Ry 0.330", "Gx 0.640 - Gy 0.330", "Bx 0.150 - By 0.060", "Wx 0.313 - Wy 0.329"}},
        {"texts without numbers", {"Rx ? - Ry ?", "Gx", "", "Wx n/a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeColorDisplay display;
        display.chromaticities = c.texts;
        IntelColorMathDisplay engine(&display, "");
        engine.Init(0);
        EXPECT_TRUE(everyMatrixFinite(engine));
        expectSrgbPrimaries(engine.NativeXy());
        // One entry matching to 1e-12 shows the native matrix was built from sRGB's own primaries.
        EXPECT_NEAR(engine.NativeSpace().rgbToXyz.m[0][0], engine.SrgbSpace().rgbToXyz.m[0][0], 1e-12);
    }
}

TEST(ColorMathInitTest, StartingState)
{
    // A null display still gives a ready engine with an identity colour matrix and a D65 white.
    IntelColorMathDisplay engine(nullptr, "ACR054F");
    engine.Init(1);
    EXPECT_EQ(engine.IsReady(), 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(engine.CurrentColorMatrix().m[r][c], r == c ? 1.0f : 0.0f);
    EXPECT_EQ(engine.WhitePoint().X, 0.95047f);
    EXPECT_EQ(engine.WhitePoint().Z, 1.08883f);
    for (int channel = 0; channel < 3; ++channel) {
        // The base ramp maps level i to i × 257, so 128 gives 32896 and 255 gives exactly 65535,
        // the top of the 16-bit range.
        EXPECT_EQ(engine.BaseRamp().channel[channel][0], 0);
        EXPECT_EQ(engine.BaseRamp().channel[channel][128], 128 * 257);
        EXPECT_EQ(engine.BaseRamp().channel[channel][255], 65535);
        EXPECT_EQ(engine.OutputRamp().channel[channel][255], 0) << "nothing sent yet";
    }
}

TEST(ColorMathInitTest, ParsingChromaticityTexts)
{
    IntelColorMathDisplay engine(nullptr, "");
    engine.Init(0);
    struct Case {
        int which;
        const char* text;
        float x, y;
    } cases[] = {
        {0, "Rx 0.640 - Ry 0.330", 0.64f, 0.33f},
        {1, "Gx 0.300 - Gy 0.600", 0.30f, 0.60f},
        {2, "Bx 0.150", 0.15f, 0.0f},
        {3, "Wx ab.cd - Wy 0.329", 0.0f, 0.329f},
        {0, "Gx 0.300 - Gy 0.600", 0.0f, 0.0f},
        {1, "Gx 0.2", 0.2f, 0.0f},
    };
    // The cases share one engine, so each overwrites its slot: the fifth turns red from 0.64/0.33
    // to zeros because its text is labelled G, and the sixth sets green's y from 0.60 to 0; a
    // number that fails is written as 0, not kept.
    for (const Case& c : cases) {
        engine.ParsePrimaries(c.which, c.text);
        sXyYBlock block{};
        engine.GetNativePrimaries(&block);
        // This order, red, green, blue, white, is how ParsePrimaries numbers its slots 0 to 3.
        const sXyY* primaries[4] = {&block.red, &block.green, &block.blue, &block.white};
        EXPECT_EQ(primaries[c.which]->x, c.x) << c.text;
        EXPECT_EQ(primaries[c.which]->y, c.y) << c.text;
    }
    sXyYBlock before{};
    engine.GetNativePrimaries(&before);
    // Indices outside 0 to 3, on either side, must change nothing; the byte comparison would catch
    // a write to any slot.
    engine.ParsePrimaries(7, "Rx 0.500 - Ry 0.500");
    engine.ParsePrimaries(-1, "Rx 0.500 - Ry 0.500");
    sXyYBlock after{};
    engine.GetNativePrimaries(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
}

TEST(ColorMathInitTest, SelectingTheColourMatrix)
{
    test::FakeColorDisplay display;
    display.chromaticities = test::chromaticityTexts(test::edidBytes("021_Dell_DEL40EE"));
    // The Dell EDID's native space is unlike both sRGB and Adobe RGB, so the two emulations differ
    // and each selection can be told apart.
    IntelColorMathDisplay engine(&display, "");
    engine.Init(0);
    const auto same = [](const sColorFloatMatrix& a, const sColorFloatMatrix& b) {
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    };
    ASSERT_FALSE(same(engine.SrgbEmulation(), engine.AdobeRgbEmulation()));
    // Mode 1 picks the Adobe RGB emulation, 2 the sRGB one, 0 and 3 the identity; 4, an unknown
    // mode, keeps the current matrix.
    engine.SelectColorMatrix(1);
    EXPECT_TRUE(same(engine.CurrentColorMatrix(), engine.AdobeRgbEmulation()));
    engine.SelectColorMatrix(4);
    EXPECT_TRUE(same(engine.CurrentColorMatrix(), engine.AdobeRgbEmulation())) << "unknown modes change nothing";
    engine.SelectColorMatrix(2);
    EXPECT_TRUE(same(engine.CurrentColorMatrix(), engine.SrgbEmulation()));
    for (std::uint8_t identityMode : {0, 3}) {
        // Going to sRGB first shows that the identity comes from the mode, not from what was left
        // before.
        engine.SelectColorMatrix(2);
        engine.SelectColorMatrix(identityMode);
        EXPECT_EQ(engine.CurrentColorMatrix().m[0][0], 1.0f);
        EXPECT_EQ(engine.CurrentColorMatrix().m[0][1], 0.0f);
    }
}

} // namespace
