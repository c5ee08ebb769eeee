// The older registry store of a custom layout, read from its bytes: the conversion to fractions
// and the values that must not be trusted.
#include <CustomGrids.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void putInt(std::vector<uint8_t>& bytes, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

// A value with this count, a 1920 x 1080 reference at the origin, and `cells` cells.
std::vector<uint8_t> gridValue(int32_t count, int cells, int32_t referenceWidth = 1920)
{
    std::vector<uint8_t> bytes;
    putInt(bytes, count);
    for (int32_t edge : {0, 0, referenceWidth, 1080})
        putInt(bytes, edge);
    for (int cell = 0; cell < cells; ++cell)
        for (int32_t edge : {961, 0, 1920, 1080})
            putInt(bytes, edge);
    return bytes;
}

TEST(CustomGridsTest, ACellBecomesFractionsOfTheReference)
{
    std::vector<uint8_t> bytes = gridValue(3, 1);
    for (int32_t edge : {0, 0, 960, 540})
        putInt(bytes, edge);
    VMK::ZoneList zones;
    ASSERT_TRUE(VMK::customGridZones(bytes.data(), bytes.size(), zones));
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0], (VMK::ZoneRect{0.5f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(zones[1], (VMK::ZoneRect{0.0f, 0.0f, 0.5f, 0.5f}));
}

// A hand-edited or older value: a cell reaching beyond the reference is cut to it, and one
// that is reversed or wholly outside gives no zone.
TEST(CustomGridsTest, ACellIsCutToTheReferenceAndOneThatLeavesNothingIsDropped)
{
    std::vector<uint8_t> bytes = gridValue(4, 0);
    for (int32_t edge : {1800, -50, 2500, 540, /* reversed */ 500, 0, 400, 1080, /* outside */ 3000, 0, 4000, 1080})
        putInt(bytes, edge);
    VMK::ZoneList zones;
    ASSERT_TRUE(VMK::customGridZones(bytes.data(), bytes.size(), zones));
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0], (VMK::ZoneRect{1799.0f / 1920.0f, 0.0f, 1.0f, 0.5f}));
}

struct GridCase {
    const char* name;
    std::vector<uint8_t> value;
    bool accepted;
    size_t zones;
};

class CustomGridsValueTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(CustomGridsValueTest, OnlyACountTheValueHoldsIsRead)
{
    VMK::ZoneList zones;
    EXPECT_EQ(VMK::customGridZones(GetParam().value.data(), GetParam().value.size(), zones), GetParam().accepted);
    EXPECT_EQ(zones.size(), GetParam().zones);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CustomGridsValueTest,
    ::testing::Values(GridCase{"CountOfOneHasNoCells", gridValue(1, 0), true, 0},
                      GridCase{"CountOfZero", gridValue(0, 0), false, 0},
                      GridCase{"NegativeCount", gridValue(-1, 1), false, 0},
                      GridCase{"CountBeyondTheValue", gridValue(50, 4), false, 0},       // 84 bytes
                      GridCase{"CountBeyondTheBuffer", gridValue(51, 49), false, 0},     // 804 bytes
                      GridCase{"FullBuffer", gridValue(50, 49), true, 49},               // 804 bytes
                      GridCase{"ShorterThanTheHeader", std::vector<uint8_t>(19, 1), false, 0},
                      GridCase{"NarrowReference", gridValue(2, 1, 99), false, 0}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

} // namespace
