// The saturation 3D table generated from six hue weights: the hue sectors start at the hues of
// the sRGB primaries and secondaries, pure colours get exactly their sector's weight, sector 5
// wraps around to red, weights above 1 are held back near full chroma and near grey, and grey
// never moves.
#include <vendors/IntelControlSaturationTable.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace sat = IntelControlSaturation;

constexpr std::uint32_t kSteps = 17;
constexpr double kBoundaries[6] = {0.1111109784806705, 0.28571682845597457, 0.37782403959790056,
                                   0.5455264277978606, 0.8507900653829615,  0.9117427425126027};

struct Yuv {
    double y, u, v;
};
Yuv yuvOf(const double* rgb)
{
    return {0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2], 0.436 * rgb[2] - 0.14713 * rgb[0] - 0.28886 * rgb[1],
            0.615 * rgb[0] - 0.51499 * rgb[1] - 0.10001 * rgb[2]};
}

const double* entry(const std::vector<double>& table, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return &table[((r * kSteps + g) * kSteps + b) * 3];
}

TEST(IntelControlSaturationTableTest, ThePrimariesAndSecondariesSitOnTheSectorBoundaries)
{
    const double colours[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(sat::HueOf(colours[k][0], colours[k][1], colours[k][2]), kBoundaries[k], 1e-6) << k;
}

TEST(IntelControlSaturationTableTest, WeightsRunLinearlyWithinASectorAndWrapFromMagentaToRed)
{
    const SaturationWeights w = {0.2, 0.4, 0.6, 0.8, 0.5, 0.3};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(sat::WeightAt(w, kBoundaries[k]), w[static_cast<size_t>(k)]) << k;
    EXPECT_NEAR(sat::WeightAt(w, (kBoundaries[1] + kBoundaries[2]) / 2), 0.5, 1e-12);
    // Just above the last boundary and just below the first lie on one line from w5 to w0.
    const double span = kBoundaries[0] + 1.0 - kBoundaries[5];
    const double above = kBoundaries[5] + 0.01;
    const double below = kBoundaries[0] - 0.01;
    EXPECT_NEAR(sat::WeightAt(w, above), 0.3 + (0.2 - 0.3) * 0.01 / span, 1e-12);
    EXPECT_NEAR(sat::WeightAt(w, below), 0.3 + (0.2 - 0.3) * (span - 0.01) / span, 1e-12);
    EXPECT_NEAR(sat::WeightAt(w, 0.0), 0.3 + (0.2 - 0.3) * (1.0 - kBoundaries[5]) / span, 1e-12);
}

TEST(IntelControlSaturationTableTest, WeightsOfOneGiveTheIdentity)
{
    std::vector<double> table;
    ASSERT_EQ(sat::Generate({1, 1, 1, 1, 1, 1}, kSteps, table), 0u);
    ASSERT_EQ(table.size(), 4913u * 3);
    for (std::uint32_t r = 0; r < kSteps; r += 3)
        for (std::uint32_t g = 0; g < kSteps; g += 5)
            for (std::uint32_t b = 0; b < kSteps; ++b) {
                const double* e = entry(table, r, g, b);
                ASSERT_EQ(e[0], r / 16.0);
                ASSERT_EQ(e[1], g / 16.0);
                ASSERT_EQ(e[2], b / 16.0);
            }
}

TEST(IntelControlSaturationTableTest, PureColoursGetExactlyTheirWeights)
{
    const SaturationWeights w = {0.5, 0.6, 0.7, 0.8, 0.9, 0.95};
    std::vector<double> table;
    ASSERT_EQ(sat::Generate(w, kSteps, table), 0u);
    const std::uint32_t colours[6][3] = {{16, 0, 0}, {16, 16, 0}, {0, 16, 0}, {0, 16, 16}, {0, 0, 16}, {16, 0, 16}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const double in[3] = {colours[k][0] / 16.0, colours[k][1] / 16.0, colours[k][2] / 16.0};
        const Yuv before = yuvOf(in);
        const Yuv after = yuvOf(entry(table, colours[k][0], colours[k][1], colours[k][2]));
        const double weight = w[static_cast<size_t>(k)];
        // The inverse's constants are given to five places: luma and ratios hold to about 1e-4.
        EXPECT_NEAR(after.y, before.y, 2e-4);
        if (std::fabs(before.u) > 0.05)
            EXPECT_NEAR(after.u / before.u, weight, 1e-3);
        if (std::fabs(before.v) > 0.05)
            EXPECT_NEAR(after.v / before.v, weight, 1e-3);
    }
    // Grey never moves.
    const double* grey = entry(table, 8, 8, 8);
    EXPECT_EQ(grey[0], 0.5);
    EXPECT_EQ(grey[1], 0.5);
    EXPECT_EQ(grey[2], 0.5);
}

TEST(IntelControlSaturationTableTest, AWeightAboveOneIsHeldBackNearFullChromaAndNearGrey)
{
    std::vector<double> table;
    ASSERT_EQ(sat::Generate({1.25, 1.25, 1.25, 1.25, 1.25, 1.25}, kSteps, table), 0u);
    // Pure red: 2 x max(|V|, U) = 1.23, beyond 0.4375: unchanged.
    const double* red = entry(table, 16, 0, 0);
    EXPECT_NEAR(red[0], 1.0, 1e-4);
    EXPECT_NEAR(red[1], 0.0, 1e-4);
    EXPECT_NEAR(red[2], 0.0, 1e-4);
    // (0.5, 0.5, 0.5625): U = 0.027255, m = 0.05451, s = 1 + (0.4375 - m) x 0.25 / 0.4375.
    const double in[3] = {0.5, 0.5, 0.5625};
    const Yuv before = yuvOf(in);
    const Yuv after = yuvOf(entry(table, 8, 8, 9));
    EXPECT_NEAR(after.u / before.u, 1.0 + (0.4375 - 0.05451) * 0.25 / 0.4375, 2e-3);
}

TEST(IntelControlSaturationTableTest, NoStepsIsNoTable)
{
    std::vector<double> table;
    EXPECT_EQ(sat::Generate({1, 1, 1, 1, 1, 1}, 0, table), 0x4000000Eu);
}

} // namespace
