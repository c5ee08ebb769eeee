// The AMD display's colour operations over the machine's ADL: the gamut it computes from a colour
// matrix, the ADL status of the gamut calls, the regamma ramps it resamples, the colour values,
// the colour-temperature source and the pauses of ResetColor on the machine clock.
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <DriverFactory.h>
#include <VMKDisplaySystem.h>
#include <color/ColorRecord.h>
#include <vendors/AMDDisplay.h>
#include <vendors/AMDDriver.h>

#include <sim/Displays.h>
#include <sim/adl/AdlLibrary.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Call = sim::AdlLibrary::ColorCall;

// Vendor-info value that SetUp compares with each enumerated AMD display's GetVendorInfoValue to
// pick out the Dell.
constexpr std::uint32_t kDellPort = 0x10001;
// The temperature source that ApplyColorMatrix sets before its gamut and that
// SetColorTemperatureSource accepts; kEdidSource is what GetColorTemperatureSource reports before
// any set.
constexpr int kUserSource = 64;
constexpr int kEdidSource = 32;

// One AMD adapter driving the Dell (logical display 0, ADL adapter 0).
std::string amdMachine(const std::string& adlAttributes)
{
    // adlAttributes is pasted inside the opening adl tag, so an empty string gives "<adl >" and
    // AmdWithoutColourEntriesTest passes an omit attribute that removes ADL entry points.
    return R"(<machine name="amd"><system architecture="x64"/><displays>)"
           R"(<adapter name="AMD Radeon RX 6600" vendor-id="1002" device-id="73ff" sources="1">)"
           R"(<monitor id="dell" output="displayport"><edid>)" +
           test::edidHex("004_Dell_DELA07B") +
           R"(</edid><modes>1920x1080@60</modes></monitor></adapter></displays><adl )" + adlAttributes +
           R"(><adapter><display logical="0" monitor="dell"/></adapter></adl></machine>)";
}

// The sRGB encoding curve: linear below 0.0031308, a 1/2.4 power above it; for example 0.5 encodes
// to 1.055 * 0.7492 - 0.055, about 0.7354.
double srgbEncode(double l)
{
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}

// Each entry i becomes i * 257, so 0 maps to 0 and 255 maps to 65535 exactly, with the same ramp
// on all three channels.
VMKSDK::GammaRampRecord identityRamp()
{
    VMKSDK::GammaRampRecord record{};
    for (auto& channel : record.ramp)
        for (int i = 0; i < 256; ++i)
            channel[i] = static_cast<WORD>(i * 257);
    return record;
}

// Reads a little-endian int32 at byte offset at, which needs at + 3 inside bytes; the top byte is
// widened to uint32 before its shift of 24, so a byte of 0x80 or more does not shift into an int's
// sign bit.
std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The gamut data of a matrix, worked out here from the sRGB primaries: the columns of the matrix
// are RGB mixes, their XYZ under sRGB's RGB-to-XYZ matrix gives chromaticities, white is D65.
// Order as ADL's record: white, red, green, blue, x then y.
std::vector<double> expectedChromaticities(const double m[9])
{
    // Rows 0 to 2 are the sRGB red, green and blue xy; row 3 is the D65 white.
    const double xy[4][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.329}};
    // XYZ at Y = 1 from xy: X = x / y and Z = (1 - x - y) / y; for the white this gives about
    // 0.9505, 1, 1.0891.
    auto xyz = [&](int i) {
        return std::vector<double>{xy[i][0] / xy[i][1], 1.0, (1 - xy[i][0] - xy[i][1]) / xy[i][1]};
    };
    // Solve P s = white by Cramer's rule, P's columns the primaries' XYZ at Y = 1.
    double p[3][3];
    // Column c of p is primary c's XYZ, so p times an RGB drive gives XYZ before scaling.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            p[r][c] = xyz(c)[r];
    const std::vector<double> white = xyz(3);
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    // s[c] scales primary c so that the three at full drive sum to the D65 white, which is why
    // full RGB (1, 1, 1) lands on white.
    double s[3];
    for (int c = 0; c < 3; ++c) {
        double replaced[3][3];
        std::memcpy(replaced, p, sizeof p);
        for (int r = 0; r < 3; ++r)
            replaced[r][c] = white[r];
        // Cramer's rule: column c of p replaced by the white, divided by det(p); det(p) is
        // non-zero because the three primaries are not collinear.
        s[c] = det(replaced) / det(p);
    }
    // The white goes out as the fixed D65 xy and never depends on m; only the three primaries
    // follow the matrix.
    std::vector<double> out = {xy[3][0], xy[3][1]};
    // Column primary of the row-major m (elements primary, 3 + primary, 6 + primary) is the RGB
    // drive of that output primary; with the identity, each primary's mix is its own scaled XYZ
    // and returns its sRGB xy.
    for (int primary = 0; primary < 3; ++primary) {
        double mix[3] = {};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                mix[r] += p[r][k] * s[k] * m[k * 3 + primary];
        // Chromaticity is X and Y over X + Y + Z; the negative terms of WithNegativeTerms change
        // the mix but keep the sum positive.
        const double sum = mix[0] + mix[1] + mix[2];
        out.push_back(mix[0] / sum);
        out.push_back(mix[1] / sum);
    }
    return out;
}

// Builds the simulated AMD machine in its constructor, so the display system exists before SetUp
// enumerates; the destructor releases it.
class AmdColorTest : public test::MachineTest {
protected:
    explicit AmdColorTest(const std::string& adlAttributes = "")
        : MachineTest(kFast, amdMachine(adlAttributes))
    {
        system_ = new CVMKDisplaySystem;
        // The global and system_ are the same object, so the code under test and the fixture work
        // on one display system.
        g_displaySystem = system_;
        system_->Initialize("SDK");
    }
    ~AmdColorTest() override { system_->Release(); }

    // A fatal assertion here skips the test body; if several AMD displays matched kDellPort the
    // last one would be kept.
    void SetUp() override
    {
        ASSERT_TRUE(system_->EnumerateDisplays(0));
        for (VMKSDK::IDisplay* display = system_->GetFirstDisplay(); display; display = system_->GetNextDisplay())
            if (auto* amd = dynamic_cast<CAMDDisplay*>(display); amd && amd->GetVendorInfoValue() == kDellPort)
                dell_ = amd;
        ASSERT_NE(dell_, nullptr);
    }

    sim::AdlLibrary& adl() { return machine().component<sim::AdlLibrary>(); }
    CAMDDriver* driver() { return dynamic_cast<CAMDDriver*>(DriverFactory::Get("amd")); }

    // The simulated ADL's colour calls narrowed to one function name, in the order they were made.
    std::vector<Call> calls(const std::string& function)
    {
        std::vector<Call> all = adl().colorCalls();
        all.erase(std::remove_if(all.begin(), all.end(), [&](const Call& c) { return c.function != function; }),
                  all.end());
        return all;
    }

    CVMKDisplaySystem* system_ = nullptr;
    CAMDDisplay* dell_ = nullptr;
};

// name labels the case in PrintTo and in the test name; m is a row-major 3x3 matrix.
struct MatrixCase {
    const char* name;
    double m[9];
};

void PrintTo(const MatrixCase& c, std::ostream* out)
{
    *out << c.name;
}

class AmdMatrixTest : public AmdColorTest, public testing::WithParamInterface<MatrixCase> {};

TEST_P(AmdMatrixTest, ApplyColorMatrixSendsTheChromaticitiesOfTheMatrixsColumns)
{
    const MatrixCase& c = GetParam();
    // sizeof c.m is 72 bytes, nine doubles, passed as the matrix size.
    ASSERT_EQ(dell_->ApplyColorMatrix(c.m, sizeof c.m), 1);

    const std::vector<Call> gamutSets = calls("ADL_Display_Gamut_Set");
    ASSERT_EQ(gamutSets.size(), 1u);
    const Call& set = gamutSets[0];
    EXPECT_EQ(set.result, sim::adl::kOk);
    EXPECT_EQ(set.value, 1) << "the gamut of the source";
    // 44 bytes are eleven int32s: three header fields, then white, red, green and blue, each x
    // then y.
    ASSERT_EQ(set.record.size(), 44u);
    EXPECT_EQ(int32At(set.record, 0), 3);
    EXPECT_EQ(int32At(set.record, 4), 16);
    EXPECT_EQ(int32At(set.record, 8), 16);
    const std::vector<double> expected = expectedChromaticities(c.m);
    // Coordinates go out scaled by 10000 and truncated, so 0.3127 becomes 3127; the tolerance of 1
    // absorbs floating rounding either side of the truncation.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(int32At(set.record, 12 + 4 * i), std::trunc(expected[i] * 10000), 1) << "coordinate " << i;

    // The user's colour temperature goes first, so that the custom white holds.
    const std::vector<Call> all = adl().colorCalls();
    // all holds every colour call, so index 0 is the first call ApplyColorMatrix made.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].function, "ADL_Display_ColorTemperatureSource_Set");
    EXPECT_EQ(all[0].value, kUserSource);
    EXPECT_EQ(all[0].result, sim::adl::kOk);
    EXPECT_EQ(adl().temperatureSource(0, 0), kUserSource);
    // The display keeps the last gamut it sent and its reference, byte for byte as the record ADL
    // received.
    EXPECT_EQ(dell_->SavedGamutReference(), 1);
    EXPECT_EQ(std::memcmp(&dell_->SavedGamut(), set.record.data(), 44), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, AmdMatrixTest,
    testing::Values(MatrixCase{"Identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
                    MatrixCase{"RedAndGreenSwapped", {0, 1, 0, 1, 0, 0, 0, 0, 1}},
                    // An sRGB emulation on a wide panel has negative terms; they pull the
                    // primaries inward and are sent as they are.
                    MatrixCase{"WithNegativeTerms", {0.82, 0.17, -0.01, 0.03, 0.95, 0.02, -0.02, 0.08, 1.2}}),
    [](const testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

TEST_F(AmdColorTest, TheIdentityGivesSrgbsPrimariesAndASwapSwapsRedAndGreen)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(dell_->ApplyColorMatrix(identity, sizeof identity), 1);
    const sim::adl::GamutData gamut = adl().gamut(0, 0);
    // The sRGB and D65 xy scaled by 10000, as in expectedChromaticities.
    const std::pair<std::int32_t, int> coordinates[] = {
        {gamut.whiteX, 3127}, {gamut.whiteY, 3290}, {gamut.redX, 6400},  {gamut.redY, 3300},
        {gamut.greenX, 3000}, {gamut.greenY, 6000}, {gamut.blueX, 1500}, {gamut.blueY, 600}};
    for (const auto& [sent, standard] : coordinates)
        EXPECT_NEAR(sent, standard, 1);

    const double swapped[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(dell_->ApplyColorMatrix(swapped, sizeof swapped), 1);
    const sim::adl::GamutData swap = adl().gamut(0, 0);
    // Swapping the first two columns swaps the drives of red and green, so each takes the other's
    // sent coordinates exactly.
    EXPECT_EQ(swap.redX, gamut.greenX);
    EXPECT_EQ(swap.redY, gamut.greenY);
    EXPECT_EQ(swap.greenX, gamut.redX);
    EXPECT_EQ(swap.greenY, gamut.redY);
}

TEST_F(AmdColorTest, GamutCallsAnswerWhatAdlAnswered)
{
    sColorRecord record{};
    record.gamutReference = 1;
    // Three header fields, then white, red, green and blue coordinates scaled by 10000; redX is
    // 6800.
    record.body.amd = {3, 16, 16, 3000, 3100, 6800, 3200, 2650, 6900, 1500, 450};
    ASSERT_EQ(dell_->SetDisplayGamutAndWhitePoint(&record), 1);

    sColorRecord read{};
    ASSERT_EQ(dell_->GetDisplayGamutAndWhitePoint(&read), 1);
    EXPECT_EQ(read.gamutReference, 1);
    EXPECT_EQ(std::memcmp(&read.body.amd, &record.body.amd, sizeof record.body.amd), 0);

    // ADL refuses a coordinate past 1: the set fails and the display keeps the gamut it had.
    sColorRecord outside = record;
    // 12000 is 1.2 on the 10000 scale, past the range of a chromaticity.
    outside.body.amd.redX = 12000;
    EXPECT_EQ(dell_->SetDisplayGamutAndWhitePoint(&outside), 0);
    // SavedGamut changes only on a successful set, so it still holds the earlier 6800.
    EXPECT_EQ(dell_->SavedGamut().redX, 6800);

    // From here the simulated ADL answers this function with the given status.
    adl().fail("ADL_Display_Gamut_Set", sim::adl::kNotSupported);
    EXPECT_EQ(dell_->SetDisplayGamutAndWhitePoint(&record), 0);

    adl().fail("ADL_Display_Gamut_Get", sim::adl::kNotSupported);
    // The 0x5A fill shows any byte a failed read writes; size shows whether the length was
    // changed.
    std::vector<std::uint8_t> untouched(48, 0x5A);
    int size = 48;
    EXPECT_EQ(dell_->GetDisplayGamut(untouched.data(), &size), 0);
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(48, 0x5A));
    EXPECT_EQ(size, 48);
}

struct RegammaCase {
    const char* name;
    // Negative selects SetDisplayReGammaR1 with the flag set, 0 the power form with the sRGB
    // curve, positive the power form with gamma.
    int usePower;
    double gamma;
};

void PrintTo(const RegammaCase& c, std::ostream* out)
{
    *out << c.name;
}

class AmdRegammaTest : public AmdColorTest, public testing::WithParamInterface<RegammaCase> {};

TEST_P(AmdRegammaTest, TheIdentityRampBecomesTheEncodingCurve)
{
    const RegammaCase& c = GetParam();
    const VMKSDK::GammaRampRecord identity = identityRamp();
    ASSERT_EQ(c.usePower < 0 ? dell_->SetDisplayReGammaR1(&identity, 1)
                             : dell_->SetDisplayGammaPower(&identity, c.usePower, c.gamma),
              1);
    const sim::adl::RegammaR1 sent = adl().regammaR1(0, 0);
    EXPECT_EQ(sent.feature, 16);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 256; ++i) {
            const double x = i / 255.0;
            // For gamma 2.2, entry 128 is x = 0.50196 and pow(x, 1 / 2.2) is about 0.731, about 47
            // 900 on the 65535 scale.
            const double encoded = c.usePower > 0 ? std::pow(x, 1 / c.gamma) : srgbEncode(x);
            ASSERT_NEAR(sent.ramp[ch][i], 65535 * encoded, 1.5) << "channel " << ch << " entry " << i;
        }
    // Every coefficient byte of the sent record is zero, so only the ramp carries the curve.
    for (std::uint8_t byte : sent.coefficients)
        ASSERT_EQ(byte, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, AmdRegammaTest,
                         testing::Values(RegammaCase{"SrgbThroughR1", -1, 0}, RegammaCase{"SrgbThroughPower", 0, 0},
                                         RegammaCase{"GammaTwoPointTwo", 1, 2.2},
                                         RegammaCase{"GammaOnePointEight", 1, 1.8}),
                         [](const testing::TestParamInfo<RegammaCase>& info) { return std::string(info.param.name); });

TEST_F(AmdColorTest, RegammaCallsAnswerTheDriversResult)
{
    // A ramp without the flag goes as it stands, and both regamma forms read back what was set.
    VMKSDK::GammaRampRecord darker{};
    // A power of 1.4 on each entry, a ramp that is not the identity, so a read-back cannot match
    // by chance.
    for (auto& channel : darker.ramp)
        for (int i = 0; i < 256; ++i)
            channel[i] = static_cast<WORD>(65535 * std::pow(i / 255.0, 1.4));
    // Flag 0 sends the ramp unchanged, so the read below must match it byte for byte.
    ASSERT_EQ(dell_->SetDisplayReGammaR1(&darker, 0), 1);
    VMKSDK::GammaRampRecord read{};
    ASSERT_EQ(dell_->GetDisplayReGammaR1(&read), 1);
    EXPECT_EQ(std::memcmp(read.ramp, darker.ramp, sizeof read.ramp), 0);
    EXPECT_EQ(driver()->StatusText(), "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Get Succeeded!\n");

    ASSERT_EQ(dell_->SetDisplayReGamma(&darker), 1);
    VMKSDK::GammaRampRecord plain{};
    ASSERT_EQ(dell_->GetDisplayReGamma(&plain), 1);
    EXPECT_EQ(std::memcmp(plain.ramp, darker.ramp, sizeof plain.ramp), 0);
    EXPECT_EQ(adl().regamma(0, 0).feature, 16);

    // Refusals are failures, and a failed read leaves the caller's ramp alone.
    adl().fail("ADL_Display_RegammaR1_Get", sim::adl::kNotSupported);
    // Only later calls of these two functions fail; the successful sets above stand.
    adl().fail("ADL_Display_Regamma_Set", sim::adl::kError);
    // Starts from the identity so that a failed read that wrote anything would break the
    // comparison below.
    VMKSDK::GammaRampRecord untouched = identityRamp();
    EXPECT_EQ(dell_->GetDisplayReGammaR1(&untouched), 0);
    EXPECT_EQ(std::memcmp(untouched.ramp, identityRamp().ramp, sizeof untouched.ramp), 0);
    EXPECT_EQ(driver()->StatusText(),
              "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Get failed with error "
              "ADL_ERR_NOT_SUPPORTED!\n");
    EXPECT_EQ(dell_->SetDisplayReGamma(&darker), 0);
    EXPECT_EQ(driver()->StatusText(),
              "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_Set Failed with ADL Error -1.\n");
    // With usePower 1 and a gamma of 0 there is no curve to build, so the call returns 0.
    EXPECT_EQ(dell_->SetDisplayGammaPower(&darker, 1, 0.0), 0) << "a power of 0 makes no curve";
}

TEST_F(AmdColorTest, ResetColorPausesOnTheMachineClockAfterEachStep)
{
    // The machine clock, not wall time, so ResetColor's pauses are measured without real waiting.
    const std::uint64_t start = clock().nowUs();
    ASSERT_EQ(dell_->ResetColor(), 1);
    const std::uint64_t end = clock().nowUs();

    const std::vector<Call> all = adl().colorCalls();
    // Five calls: the temperature source, the gamut, the regamma, then the colour set twice, hue
    // then saturation.
    ASSERT_EQ(all.size(), 5u);
    const char* order[] = {"ADL_Display_ColorTemperatureSource_Set", "ADL_Display_Gamut_Set",
                           "ADL_Display_RegammaR1_Set", "ADL_Display_Color_Set", "ADL_Display_Color_Set"};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].function, order[i]);
        EXPECT_EQ(all[i].result, sim::adl::kOk) << order[i];
    }
    const std::vector<sim::GammaRecord> ramps = machine().component<sim::Displays>().gammaHistory();
    ASSERT_FALSE(ramps.empty()) << "the engine's ramp went to the display's source";
    // gammaHistory times are in ms; times 1000 gives µs, and the 1000 µs allowance in the next
    // check covers the truncation to ms.
    const std::uint64_t rampUs = ramps.back().timeMs * 1000;
    const Call& matrix = all[1];
    const Call& regamma = all[2];
    const Call& hue = all[3];
    const Call& saturation = all[4];
    // Colour type 8 is hue set to 0 and type 4 saturation set to 100, the same types
    // ColourValuesGoAsAdlsColourTypes maps kinds 1 and 0 to.
    EXPECT_EQ(hue.value, 8);
    EXPECT_EQ(hue.second, 0);
    EXPECT_EQ(saturation.value, 4);
    EXPECT_EQ(saturation.second, 100);

    EXPECT_GE(rampUs + 1000, matrix.timeUs + 2000'000) << "2 s after the matrix (the ramp's time is in ms)";
    EXPECT_GE(regamma.timeUs, rampUs + 2000'000) << "2 s after the ramp";
    EXPECT_GE(hue.timeUs, regamma.timeUs + 6000'000) << "6 s after the regamma";
    EXPECT_GE(saturation.timeUs, hue.timeUs + 1000'000) << "1 s after the hue";
    EXPECT_GE(end, saturation.timeUs + 1000'000) << "1 s after the saturation";
    // The pauses sum to 2 + 2 + 6 + 1 + 1 = 12 s.
    EXPECT_GE(end - start, 12000'000u);
}

TEST_F(AmdColorTest, ResetColorInTheRampModeSkipsTheMatrixAndItsPause)
{
    // Colour-math mode 1, the ramp mode, in which ResetColor makes no gamut call.
    ASSERT_EQ(dell_->CreateColorMath(1), 1);
    const std::uint64_t start = clock().nowUs();
    ASSERT_EQ(dell_->ResetColor(), 1);
    // 10 s is the 12 s total without the 2 s pause after the matrix.
    EXPECT_GE(clock().nowUs() - start, 10000'000u);
    EXPECT_TRUE(calls("ADL_Display_Gamut_Set").empty());
    ASSERT_EQ(calls("ADL_Display_RegammaR1_Set").size(), 1u);
}

TEST_F(AmdColorTest, ColourValuesGoAsAdlsColourTypes)
{
    // Each pair is a colour kind and the ADL colour type it must go out as.
    const std::pair<int, int> kinds[] = {{0, 4}, {1, 8}, {2, 0}};
    for (const auto& [kind, type] : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(dell_->SetDisplayColor(kind, 30.0f), 1);
        EXPECT_EQ(calls("ADL_Display_Color_Set").back().value, type);
        EXPECT_EQ(adl().color(0, 0, type).current, 30);
        // The -1 starting values show that each output is written.
        float current = -1, defaultValue = -1, minimum = -1, maximum = -1;
        ASSERT_EQ(dell_->GetDisplayColor(kind, &current, &defaultValue, &minimum, &maximum, nullptr), 1);
        EXPECT_EQ(current, 30.0f);
        EXPECT_EQ(defaultValue, 50.0f);
        EXPECT_EQ(minimum, 0.0f);
        EXPECT_EQ(maximum, 100.0f);
    }
    EXPECT_EQ(dell_->IsSaturationSupported(), 1);
    EXPECT_EQ(dell_->SetSaturation(70), 1);
}

TEST_F(AmdColorTest, TheTemperatureSourceIsOneOfAdlsSources)
{
    int source = 0;
    int size = sizeof source;
    ASSERT_EQ(dell_->GetColorTemperatureSource(&source, &size), 1);
    EXPECT_EQ(source, kEdidSource);
    const int user = kUserSource;
    ASSERT_EQ(dell_->SetColorTemperatureSource(&user, &size), 1);
    ASSERT_EQ(dell_->GetColorTemperatureSource(&source, &size), 1);
    EXPECT_EQ(source, kUserSource);
    // 3 is neither of the two source values used here, so the set fails.
    const int unknown = 3;
    EXPECT_EQ(dell_->SetColorTemperatureSource(&unknown, &size), 0);
}

TEST_F(AmdColorTest, PresetsKeepTheLastTwoNamesAndModeThreeAppliesNothing)
{
    // Mode 2 sends a preset through a gamut set with the same first header field, 3, as a matrix.
    ASSERT_EQ(dell_->CreateColorMath(2), 1);
    ASSERT_EQ(dell_->ApplyPreset("warm"), 1);
    ASSERT_EQ(calls("ADL_Display_Gamut_Set").size(), 1u);
    EXPECT_EQ(int32At(calls("ADL_Display_Gamut_Set")[0].record, 0), 3);
    EXPECT_EQ(dell_->PresetName(), "warm");

    // In mode 3 ApplyPreset applies nothing: no new gamut call, and the name kept is still "warm".
    ASSERT_EQ(dell_->CreateColorMath(3), 1);
    EXPECT_EQ(dell_->ApplyPreset("cool"), 0);
    EXPECT_EQ(dell_->ProfileName(), "warm");
    EXPECT_EQ(calls("ADL_Display_Gamut_Set").size(), 1u);
}

TEST_F(AmdColorTest, OperationsThatNeedTheEngineFailWithoutIt)
{
    // A display the driver made but nobody created colour math for.
    CAMDDisplay bare;
    bare.SetDriver(driver());
    // The Dell's vendor block gives bare the same ADL adapter and display, so any ADL call it did
    // make would show up in colorCalls.
    bare.SetVendorInfo(&dell_->VendorBlock(), sizeof(sAMDVendorInfo));
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(bare.ApplyColorMatrix(identity, sizeof identity), 0);
    EXPECT_EQ(bare.SetNativePrimariesFromEdid(nullptr, 0), 0);
    EXPECT_EQ(bare.ResetColor(), 0);
    EXPECT_TRUE(adl().colorCalls().empty());

    // The Dell has its engine, so the same null EDID with size 0 is accepted.
    EXPECT_EQ(dell_->SetNativePrimariesFromEdid(nullptr, 0), 1);
}

class AmdWithoutColourEntriesTest : public AmdColorTest {
protected:
    // The omit attribute removes these ADL entry points from the simulated library, so each call
    // that needs one must fail.
    AmdWithoutColourEntriesTest()
        : AmdColorTest(R"(omit="ADL_Display_Gamut_Get ADL_Display_Gamut_Set ADL_Display_RegammaR1_Set )"
                       R"(ADL_Display_ColorTemperatureSource_Set ADL_Display_ColorCaps_Get")")
    {
    }
};

TEST_F(AmdWithoutColourEntriesTest, OperationsFailWithoutTheirEntryPoints)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(dell_->ApplyColorMatrix(identity, sizeof identity), 0);
    sColorRecord record{};
    EXPECT_EQ(dell_->GetDisplayGamutAndWhitePoint(&record), 0);
    const VMKSDK::GammaRampRecord ramp = identityRamp();
    EXPECT_EQ(dell_->SetDisplayReGammaR1(&ramp, 1), 0);
    EXPECT_EQ(driver()->StatusText(),
              "[CAMDNODDCDriver::GetDisplayReGamma] ADL_Display_Regamma_R1_Set Failed Failed.  API is not available.\n");
    // Saturation support is reported as 0 when ADL_Display_ColorCaps_Get is missing.
    EXPECT_EQ(dell_->IsSaturationSupported(), 0);
}

} // namespace
