// The zone geometry as pure functions of a work area and the Windows version: the fixed pixel
// rules, zone 0, zones from rectangles, the fraction conversions and the rectangle helpers.
#include <LayoutTables.h>
#include <ZoneGeometry.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

namespace {

using VMK::ZoneRecord;

// Lets sameRect compare all four edges; RECT has no equality operator of its own.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult sameRect(const RECT& actual, const RECT& expected)
{
    // Returns an assertion result so that a failure prints both rectangles as {left, top, right,
    // bottom}.
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << actual.left << ", " << actual.top << ", " << actual.right << ", "
                                         << actual.bottom << "} instead of {" << expected.left << ", " << expected.top
                                         << ", " << expected.right << ", " << expected.bottom << "}";
}

// The expected pixels depend on single-precision rounding, such as 0.83f * 1000 giving 830 below;
// wider evaluation of float expressions could shift them by one.
static_assert(FLT_EVAL_METHOD == 0, "floats are computed as floats");

TEST(ZoneGeometryTest, TheHitFactorsAreTheirBitPatterns)
{
    const struct {
        float value;
        uint32_t bits;
    } cases[] = {{VMK::hitFactor6(), 0x3F19999Au}, {VMK::hitFactor4(), 0x3ECCCCCCu}, {VMK::hitFactor2(), 0x3E4CCCCCu}};
    // Each factor is compared by its exact bits, copied out with memcpy, so no tolerance can hide
    // a changed last bit.
    for (const auto& c : cases) {
        uint32_t bits = 0;
        std::memcpy(&bits, &c.value, sizeof(bits));
        EXPECT_EQ(bits, c.bits);
    }
    EXPECT_EQ(VMK::scaledPixels(400, VMK::hitFactor4()), 159); // K4 lies below 0.4
    EXPECT_EQ(VMK::scaledHalfPixels(1000, VMK::hitFactor6()), 300);
    EXPECT_EQ(VMK::scaledHalfPixels(999, VMK::hitFactor6()), 299); // 499.5 x K6
    EXPECT_EQ(VMK::scaledPixels(1000, 0.83f), 830);                // single precision, not 829
}

struct FixedCase {
    int layout;
    RECT area;
    // Selects the Windows 7 rules, which in these cases pull each hit rectangle in by 2 pixels on
    // every side: {0, 0, 300, 800} becomes {2, 2, 298, 798}.
    bool windows7;
    int zone;  // from 1
    RECT rect;
    RECT hit;
};

TEST(ZoneGeometryTest, TheFixedLayoutsPixelRules)
{
    const RECT area{0, 0, 1000, 800};
    // Layout 1 splits 1000 pixels into 0..500 and 501..1000 with hits 300 wide; layout 2's lower
    // zone, 400 high, gets a hit 159 high, the value of scaledPixels(400, K4) above.
    const FixedCase cases[] = {
        {1, area, false, 1, {0, 0, 500, 800}, {0, 0, 300, 800}},
        {1, area, true, 1, {0, 0, 500, 800}, {2, 2, 298, 798}},
        {1, area, false, 2, {501, 0, 1000, 800}, {501, 0, 801, 800}},
        {1, area, true, 2, {501, 0, 1000, 800}, {503, 2, 799, 798}},
        {2, area, false, 2, {0, 401, 1000, 800}, {0, 401, 1000, 560}},
        {2, area, true, 2, {0, 401, 1000, 800}, {2, 403, 998, 558}},
        {3, area, false, 1, {0, 0, 333, 800}, {0, 0, 199, 800}},
        {3, area, false, 2, {334, 0, 667, 800}, {400, 0, 601, 800}},
        {3, area, false, 3, {668, 0, 1000, 800}, {668, 0, 867, 800}},
        {4, area, false, 1, {0, 0, 500, 400}, {0, 0, 300, 240}},
        {4, area, false, 2, {0, 401, 500, 800}, {0, 401, 300, 560}},
        {4, area, false, 3, {501, 0, 1000, 400}, {501, 0, 700, 240}},
        {4, area, false, 4, {501, 401, 1000, 800}, {501, 401, 700, 560}},
        {5, {0, 0, 999, 800}, false, 1, {0, 0, 499, 800}, {0, 0, 299, 400}},
        {5, {0, 0, 999, 800}, false, 2, {499, 0, 999, 400}, {499, 0, 698, 240}},
        {6, {0, 0, 999, 800}, false, 3, {499, 0, 999, 800}, {499, 0, 698, 240}},
        {6, {0, 0, 999, 800}, false, 2, {0, 400, 499, 800}, {0, 400, 299, 559}},
        {7, area, false, 3, {501, 401, 1000, 800}, {501, 401, 700, 560}},
        {8, area, false, 3, {0, 401, 1000, 800}, {0, 401, 1000, 560}},
        {11, {0, 0, 1000, 900}, false, 3, {500, 300, 1000, 600}, {500, 300, 699, 480}},
        {12, {0, 0, 1000, 900}, false, 4, {500, 0, 1000, 900}, {500, 0, 699, 180}},
        {1, {100, 40, 1100, 840}, false, 2, {601, 40, 1100, 840}, {601, 40, 901, 840}},
    };
    // The offset area of the last case shows zones are measured from the area's origin: 100 + 500
    // + 1 = 601.
    for (const FixedCase& c : cases) {
        // Monitor 3 in every case, so each zoneId must read (3 << 8) | zone, 0x301 for zone 1.
        const std::vector<ZoneRecord> zones = VMK::fixedLayoutZones(3, c.layout, c.area, c.windows7);
        ASSERT_GE(zones.size(), static_cast<size_t>(c.zone)) << "layout " << c.layout;
        const ZoneRecord& zone = zones[static_cast<size_t>(c.zone - 1)];
        EXPECT_EQ(zone.zoneId, (3 << 8) | c.zone);
        EXPECT_EQ(zone.monitor, 3);
        EXPECT_TRUE(sameRect(zone.zone, c.rect)) << "layout " << c.layout << " zone " << c.zone;
        EXPECT_TRUE(sameRect(zone.hit, c.hit)) << "layout " << c.layout << " zone " << c.zone;
    }
    // Layouts 1 to 8, 11 and 12 give two to four zones; 0, 9, 10, 13 and 16 give none.
    const int counts[][2] = {{1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {11, 4}, {12, 4},
                             {0, 0}, {9, 0}, {10, 0}, {13, 0}, {16, 0}};
    for (const auto& count : counts)
        EXPECT_EQ(VMK::fixedLayoutZones(1, count[0], area, false).size(), static_cast<size_t>(count[1])) << count[0];
}

TEST(ZoneGeometryTest, ZoneZeroIsHitOnlyOnTheTopEdgeBeforeWindows7)
{
    const RECT area{3840, 0, 5760, 1080};
    // Before Windows 7 the hit of zone 0 is the top edge alone, a rectangle of zero height that
    // pointInRect still hits because edges count.
    const ZoneRecord before = VMK::wholeAreaZone(2, area, false);
    EXPECT_EQ(before.zoneId, 0x200);
    EXPECT_TRUE(sameRect(before.zone, area));
    EXPECT_TRUE(sameRect(before.hit, {3840, 0, 5760, 0}));
    EXPECT_TRUE(VMK::pointInRect(before.hit, {4000, 0}));
    // From Windows 7 the hit rectangle is inverted, {0, 0, -1, -1}, so no point lies in it, not
    // even its corners.
    const ZoneRecord from = VMK::wholeAreaZone(2, area, true);
    EXPECT_TRUE(sameRect(from.hit, {0, 0, -1, -1}));
    EXPECT_FALSE(VMK::pointInRect(from.hit, {0, 0}));
    EXPECT_FALSE(VMK::pointInRect(from.hit, {-1, -1}));
}

TEST(ZoneGeometryTest, RectangleZonesAreHitOnTheirTopLeftQuarter)
{
    // The hit is the top-left quarter with truncated halves: the 201 x 201 zone gives 100 x 100
    // from {100, 50}.
    const ZoneRecord zone = VMK::rectZone(1, 3, {100, 50, 301, 251});
    EXPECT_EQ(zone.zoneId, 0x103);
    EXPECT_TRUE(sameRect(zone.hit, {100, 50, 200, 150}));
}

TEST(ZoneGeometryTest, FractionsBecomePixelsWithAGapBetweenNeighbours)
{
    const struct {
        VMK::ZoneRect fractions;
        RECT area;
        RECT pixels;
    } cases[] = {
        {{0, 0, 0.5f, 1}, {100, 0, 1100, 800}, {100, 0, 600, 800}},
        {{0.5f, 0, 1, 1}, {100, 0, 1100, 800}, {601, 0, 1100, 800}},
        {{0, 0, 0.17f, 1}, {0, 0, 1000, 800}, {0, 0, 170, 800}},
        {{0.17f, 0, 0.83f, 1}, {0, 0, 1000, 800}, {171, 0, 830, 800}},
        {{0.83f, 0, 1, 1}, {0, 0, 1000, 800}, {831, 0, 1000, 800}},
        {{0.0000005f, 0.5f, 1, 1}, {0, 0, 1000, 800}, {0, 401, 1000, 800}}, // below the test: the edge
        {{0, 0, 0.17f, 1}, {0, 0, 1600, 1200}, {0, 0, 272, 1200}},
    };
    // A zone starting away from the area's left edge begins one pixel later, 0.5 of 1000 past 100
    // giving 601 rather than 600; right edges take no extra pixel.
    for (const auto& c : cases)
        EXPECT_TRUE(sameRect(VMK::fractionToPixels(c.fractions, c.area), c.pixels));
    // The brand's layout 16 on a DELL switched to 1600 x 1200: its second boundary at 1328.
    VMK::ZoneList sixteen;
    // Stops the test at once if layout 16 is not among the brand's layouts.
    ASSERT_TRUE(VMK::brandLayoutFractions(16, sixteen));
    EXPECT_EQ(VMK::fractionToPixels(sixteen[1], {0, 0, 1600, 1200}).right, 1328);
}

TEST(ZoneGeometryTest, APixelRectangleSurvivesTheRoundTripWithinAPixelPerEdge)
{
    for (int width : {1000, 1920, 3840}) {
        const RECT area{0, 0, width, 1080};
        // Steps of 37 and 53 sample starts and ends across each width; the trip through fractions
        // may move a left or right edge by one pixel, while top and bottom stay exact.
        for (int left = 0; left < width; left += 37) {
            for (int right = left + 1; right <= width; right += 53) {
                const RECT rect{left, 0, right, 1080};
                const RECT back = VMK::fractionToPixels(VMK::pixelsToFraction(rect, area), area);
                ASSERT_LE(std::abs(back.left - rect.left), 1) << width << ": " << left << ".." << right;
                ASSERT_LE(std::abs(back.right - rect.right), 1) << width << ": " << left << ".." << right;
                ASSERT_EQ(back.top, 0);
                ASSERT_EQ(back.bottom, 1080);
            }
        }
    }
    // Fractions are relative to the area's origin, so an area starting at x 3840 maps to exactly
    // 0..1.
    const VMK::ZoneRect whole = VMK::pixelsToFraction({3840, 0, 5760, 1080}, {3840, 0, 5760, 1080});
    EXPECT_EQ(whole, (VMK::ZoneRect{0, 0, 1, 1}));
}

TEST(ZoneGeometryTest, FlagsNameHalvesAndQuarters)
{
    // An odd 1001 x 801 zone shows the halves: top 0..400, bottom 401..801, left 0..500, right
    // 501..1001, with the one-pixel gap between them.
    const RECT zone{0, 0, 1001, 801};
    const struct {
        int flags;
        RECT part;
    } cases[] = {
        {1, {0, 0, 1001, 400}},   {2, {0, 401, 1001, 801}}, {3, {0, 0, 500, 801}},   {4, {501, 0, 1001, 801}},
        {5, {0, 0, 500, 400}},    {6, {501, 0, 1001, 400}}, {7, {0, 401, 500, 801}}, {8, {501, 401, 1001, 801}},
        {0, zone},                {9, zone},                {-1, zone},
    };
    // Flags 1 to 8 pick top, bottom, left, right, then the four quarters; 0, 9 and -1 return the
    // whole zone.
    for (const auto& c : cases)
        EXPECT_TRUE(sameRect(VMK::halfOrQuarter(zone, c.flags), c.part)) << c.flags;
}

TEST(ZoneGeometryTest, RectangleTestsIncludeTheEdges)
{
    const RECT r{10, 20, 30, 40};
    // Both edges are inclusive: the corner (30, 40) is inside and one pixel past it is not; a
    // rectangle lies inside itself.
    EXPECT_TRUE(VMK::pointInRect(r, {10, 20}));
    EXPECT_TRUE(VMK::pointInRect(r, {30, 40}));
    EXPECT_FALSE(VMK::pointInRect(r, {31, 40}));
    EXPECT_TRUE(VMK::rectInsideRect(r, r));
    EXPECT_TRUE(VMK::rectInsideRect({11, 21, 30, 40}, r));
    EXPECT_FALSE(VMK::rectInsideRect({9, 21, 30, 40}, r));
}

} // namespace
