// The fixed layouts: every table tiles the work area exactly, the thirds are the floats the
// files carry, and the layout menu's rows.
#include <LayoutTables.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using VMK::ZoneList;

// Reads the float's bit pattern by copying its bytes, which avoids the undefined behaviour of a
// pointer cast between float and uint32_t. Comparing bits tells apart floats that differ only in
// the last place.
uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Cuts the unit square along every zone edge; each piece must lie in exactly one zone. A gap or
// an overlap between neighbours that use different floats for their shared edge shows as a piece
// covered by no zone or by two.
void expectTiles(const ZoneList& zones, int layout)
{
    // 0 and 1 are seeded so that a strip of the unit square left uncovered at its outer edges
    // still forms a piece, and that piece counts as covered by zero zones.
    std::set<float> xs{0.0f, 1.0f};
    std::set<float> ys{0.0f, 1.0f};
    for (const auto& zone : zones) {
        xs.insert({zone.left, zone.right});
        ys.insert({zone.top, zone.bottom});
    }
    const std::vector<float> x(xs.begin(), xs.end());
    const std::vector<float> y(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        for (size_t j = 0; j + 1 < y.size(); ++j) {
            // The midpoint is taken in double. Two neighbouring edges may be adjacent floats one
            // ulp apart, and their float average would round onto an edge and fail the strict test
            // below. The double midpoint always lies strictly between them.
            const double cx = (double(x[i]) + x[i + 1]) / 2;
            const double cy = (double(y[j]) + y[j + 1]) / 2;
            const auto covering = std::count_if(zones.begin(), zones.end(), [&](const auto& zone) {
                return zone.left < cx && cx < zone.right && zone.top < cy && cy < zone.bottom;
            });
            EXPECT_EQ(covering, 1) << "layout " << layout << " at " << cx << ", " << cy;
        }
    }
}

TEST(LayoutTablesTest, EveryTableOfBothClassesTilesTheWorkArea)
{
    int base = 0, brand = 0;
    // Ids from -1 to 40 are probed and only those with a table are counted, so 18 base tables and
    // 25 brand tables are expected in that range.
    for (int layout = -1; layout <= 40; ++layout) {
        ZoneList zones;
        if (VMK::baseLayoutFractions(layout, zones)) {
            ++base;
            expectTiles(zones, layout);
        }
        if (VMK::brandLayoutFractions(layout, zones)) {
            ++brand;
            expectTiles(zones, layout);
        }
    }
    EXPECT_EQ(base, 18);
    EXPECT_EQ(brand, 25);
}

TEST(LayoutTablesTest, IdsWithoutATableGiveNoZones)
{
    for (int layout : {-1, 9, 10, 13, 14, 29, 30, 31, 57}) {
        // The list starts with one zone so the check shows that a failed lookup empties it rather
        // than leaving it as it was.
        ZoneList zones{{0, 0, 1, 1}};
        EXPECT_FALSE(VMK::brandLayoutFractions(layout, zones)) << layout;
        EXPECT_TRUE(zones.empty());
    }
    // These ids have a table only in the brand's set.
    for (int layout : {15, 16, 17, 23, 24, 25, 26}) {
        ZoneList zones;
        EXPECT_FALSE(VMK::baseLayoutFractions(layout, zones)) << layout;
        EXPECT_TRUE(VMK::brandLayoutFractions(layout, zones)) << layout;
    }
}

TEST(LayoutTablesTest, ThirdsAndDecimalsAreTheirSinglePrecisionFloats)
{
    ZoneList zones;
    VMK::baseLayoutFractions(3, zones);
    // Exact bit patterns are compared, so a third computed or rounded differently from the table's
    // float fails even when it prints the same.
    EXPECT_EQ(bitsOf(zones[0].right), 0x3EAAAAABu);
    EXPECT_EQ(bitsOf(zones[1].right), 0x3F2AAAABu);
    VMK::brandLayoutFractions(25, zones);
    EXPECT_EQ(bitsOf(zones[0].right), 0x3EA8F5C3u); // 0.33
    EXPECT_EQ(bitsOf(zones[2].right), 0x3F28F5C3u); // 0.66
    VMK::brandLayoutFractions(18, zones);
    EXPECT_EQ(zones.size(), 3u);
    EXPECT_EQ(zones[0].bottom, 1.0f); // the brand's 18 differs from the base's
}

TEST(LayoutTablesTest, TheMenuRowsMapCommandsToLayoutsAndNameTheirIcons)
{
    std::vector<std::pair<int, int>> byCommand;
    size_t rows = 0;
    // The table ends at the first row whose layout is -1. That row is the 23rd and carries command
    // 0 and an empty icon name.
    while (VMK::kLayoutMenuRows[rows].layout != -1) {
        byCommand.emplace_back(VMK::kLayoutMenuRows[rows].command, VMK::kLayoutMenuRows[rows].layout);
        ++rows;
    }
    EXPECT_EQ(rows, 22u);
    EXPECT_EQ(VMK::kLayoutMenuRows[22].command, 0);
    EXPECT_STREQ(VMK::kLayoutMenuRows[22].selectedIcon, L"");
    // Sorted by command, the commands must run from 13313 upward without a gap, and expected[i] is
    // the layout of command 13313 + i. For example, command 13324 (i = 11) selects layout 22.
    std::sort(byCommand.begin(), byCommand.end());
    const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, 18, 21, 19, 20, 25, 28, 27, 26, 23, 24};
    for (size_t i = 0; i < byCommand.size(); ++i) {
        EXPECT_EQ(byCommand[i].first, 13313 + static_cast<int>(i));
        EXPECT_EQ(byCommand[i].second, expected[i]);
    }
    EXPECT_STREQ(VMK::kLayoutMenuRows[2].unselectedIcon, L"deskpart_vert_split_right_2.ico");
    EXPECT_STREQ(VMK::kLayoutMenuRows[3].unselectedIcon, L"deskpart_vert_split_left_2.ico");
    EXPECT_STREQ(VMK::kLayoutMenuRows[21].selectedIcon, L"deskpart_factory_default.ico");
    EXPECT_STREQ(VMK::kLayoutMenuRows[21].unselectedIcon, L"deskpart_factory_default.ico");
}

} // namespace
