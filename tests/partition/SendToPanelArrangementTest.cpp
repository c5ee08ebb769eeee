// The send-to panel's arrangement of monitors, miniature zones, placement beside the cursor and
// following it, as pure functions of screens given as data.
#include "PlacementFixture.h"

#include <PanelArrangement.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using test::edges;
using test::Edges;

// The work area equals the desktop rectangle, so these screens have no taskbar.
VMK::PanelScreen screen(int index, RECT desktop, const wchar_t* maker = L"DEL", int layout = 0)
{
    VMK::PanelScreen s;
    s.index = index;
    s.desktop = desktop;
    s.workArea = desktop;
    s.layout = layout;
    s.manufacturer = maker;
    return s;
}

// The default machine: the DELL at the origin, the AOC to its right.
const VMK::PanelScreen kDell = screen(1, RECT{0, 0, 3840, 2160});
const VMK::PanelScreen kAoc = screen(2, RECT{3840, 0, 5760, 1080}, L"AOC");
const VMK::PanelCells kBrandCells{8, 2, 6, 270, 158};

// Slots are 268 wide and 16 apart after a 32 margin. Three give 32 + 3 × 268 + 2 × 16 + 32 = 900,
// and 32 + 156 + 32 = 220 high. Ordered by x, screen 2 comes first, then 3, then 1.
TEST(SendToPanelArrangementTest, InARowTheMonitorsTakeSlotsInDesktopOrder)
{
    // Listed out of order: the slots follow desktop x, then y.
    const std::vector<VMK::PanelScreen> screens{screen(1, RECT{1920, 0, 3840, 1080}), screen(2, RECT{-1920, 0, 0, 1080}),
                                                screen(3, RECT{0, 0, 1920, 1080})};
    const VMK::PanelArrangement row = VMK::arrangeInRow(screens, 0);
    EXPECT_EQ(row.width, 900);
    EXPECT_EQ(row.height, 220);
    EXPECT_EQ(edges(row.slots.at(2).rect), (Edges{32, 32, 300, 188}));
    EXPECT_EQ(edges(row.slots.at(3).rect), (Edges{316, 32, 584, 188}));
    EXPECT_EQ(edges(row.slots.at(1).rect), (Edges{600, 32, 868, 188}));
    EXPECT_TRUE(row.frames.empty());

    // With flag 0x8 each slot gets a frame 7 pixels wider on every side: 32 - 7 = 25, and 268 + 14
    // = 282.
    const VMK::PanelArrangement framed = VMK::arrangeInRow(screens, 0x8);
    const VMK::PanelFrame& frame = framed.frames.at(2);
    EXPECT_EQ((Edges{frame.x, frame.y, frame.width, frame.height}), (Edges{25, 25, 282, 170}));
    EXPECT_EQ(frame.band, 15);
}

// Across the 3840 × 2160 bounding box the DELL maps to 270 × 158 inside a 6-pixel margin. The
// AOC's 1920 × 1080 maps to 135 × 79, giving 6 + 270 + 135 + 6 = 417 by 6 + 158 + 6 = 170. Work
// areas stay in desktop coordinates.
TEST(SendToPanelArrangementTest, InProportionTheDesktopIsScaledIntoThePanel)
{
    const VMK::PanelArrangement panel = VMK::arrangeInProportion({kDell, kAoc}, kBrandCells, 0x80, SIZE{332, 220});
    EXPECT_EQ(panel.width, 417);
    EXPECT_EQ(panel.height, 170);
    EXPECT_EQ(edges(panel.slots.at(1).rect), (Edges{6, 6, 276, 164}));
    EXPECT_EQ(edges(panel.slots.at(2).rect), (Edges{276, 6, 411, 85}));
    ASSERT_EQ(panel.workAreas.size(), 2u);
    EXPECT_EQ(edges(panel.workAreas[1]), (Edges{3840, 0, 5760, 1080}));

    // A monitor left of the origin: the bounding box starts there.
    const VMK::PanelArrangement left =
        VMK::arrangeInProportion({kDell, screen(2, RECT{-1920, 0, 0, 1080})}, kBrandCells, 0, SIZE{332, 220});
    // The box starts at x -1920, so the monitor at -1920 takes the first 135 pixels and the DELL
    // follows at 141.
    EXPECT_EQ(edges(left.slots.at(2).rect), (Edges{6, 6, 141, 85}));
    EXPECT_EQ(edges(left.slots.at(1).rect), (Edges{141, 6, 411, 164}));
}

// Of the three screens, 0x8000 | 0x10000 keeps only the one with index 1, while 0x8000 alone keeps
// both screens it is given.
TEST(SendToPanelArrangementTest, FiltersLeaveOutOtherMakersAndNothingLeftKeepsThePanelsSize)
{
    const VMK::PanelScreen brand = screen(1, RECT{0, 0, 1920, 1080}, L"TAVO");
    const VMK::PanelScreen hidden = screen(3, RECT{1920, 0, 3840, 1080}, L"KWZ", 10);
    const VMK::PanelScreen other = screen(2, RECT{3840, 0, 5760, 1080}, L"AOC");
    const VMK::PanelArrangement brandOnly =
        VMK::arrangeInProportion({brand, hidden, other}, kBrandCells, 0x8000 | 0x10000, SIZE{332, 220});
    EXPECT_EQ(brandOnly.slots.size(), 1u);
    EXPECT_EQ(brandOnly.slots.count(1), 1u);
    EXPECT_EQ(VMK::arrangeInProportion({brand, other}, kBrandCells, 0x8000, SIZE{332, 220}).slots.size(), 2u);

    // Nothing to divide by: no screen at all, or none of the maker's.
    for (const auto& screens : {std::vector<VMK::PanelScreen>{}, std::vector<VMK::PanelScreen>{brand, other}}) {
        const VMK::PanelArrangement none = VMK::arrangeInProportion(screens, kBrandCells, 0x4000, SIZE{332, 220});
        EXPECT_TRUE(none.slots.empty());
        EXPECT_EQ(none.width, 332);
        EXPECT_EQ(none.height, 220);
    }
}

TEST(SendToPanelArrangementTest, AMiniatureHoldsAtMost99ZonesInsideItsInset)
{
    VMK::ZoneList many;
    for (int i = 0; i < 120; ++i)
        many.push_back(VMK::ZoneRect{i / 120.0f, 0, (i + 1) / 120.0f, 1});
    // 120 zones are cut to 99.
    EXPECT_EQ(VMK::miniatureZones(many, SIZE{252, 140}, 8).size(), 99u);

    const std::vector<RECT> halves =
        VMK::miniatureZones({VMK::ZoneRect{0, 0, 0.5f, 1}, VMK::ZoneRect{0.5f, 0, 1, 1}}, SIZE{250, 138}, 10);
    ASSERT_EQ(halves.size(), 2u);
    // The inset of 10 shifts a 250 × 138 miniature to 10..260 by 10..148. The halves meet with a
    // one-pixel gap at 135 and 136.
    EXPECT_EQ(edges(halves[0]), (Edges{10, 10, 135, 148}));
    EXPECT_EQ(edges(halves[1]), (Edges{136, 10, 260, 148}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN coordinate in any zone, or a zero width, yields no zones at all.
    EXPECT_TRUE(VMK::miniatureZones({VMK::ZoneRect{0, 0, 1, 1}, VMK::ZoneRect{nan, 0, 1, 1}}, SIZE{250, 138}, 10).empty());
    EXPECT_TRUE(VMK::miniatureZones({VMK::ZoneRect{0, 0, 1, 1}}, SIZE{0, 138}, 10).empty());
}

TEST(SendToPanelArrangementTest, PlacementBesideTheCursorStaysInTheWorkArea)
{
    const RECT work{0, 0, 1920, 1040};
    struct Case {
        POINT point;
        int alignment;
        Edges expected; // left, top, and the size
    };
    // Alignments 0 and 3 put the panel right of and above the cursor: 600 - 220 = 380. Alignment 1
    // puts it left: 1000 - 300 = 700. Near the work area's edges the position is clamped: 1920 -
    // 300 = 1620 and 1040 - 220 = 820.
    const Case cases[] = {
        {{1000, 600}, 0, {1000, 380, 300, 220}},
        {{1000, 600}, 3, {1000, 380, 300, 220}},
        {{1000, 600}, 1, {700, 380, 300, 220}},
        {{100, 100}, 2, {0, 0, 300, 220}},         // the top-left corner
        {{1900, 1040}, 0, {1620, 820, 300, 220}},  // the bottom-right corner
        {{1000, 50}, 0, {1000, 0, 300, 220}},      // only the top edge: stays by the cursor
    };
    for (const Case& c : cases) {
        const POINT at = VMK::placePanel(c.point, c.alignment, SIZE{300, 220}, &work);
        EXPECT_EQ((Edges{at.x, at.y, 300, 220}), c.expected) << c.point.x << "," << c.point.y << " " << c.alignment;
    }
}

// trailCursor returns a new top-left only when the panel has to move, and the test passes last
// along to each call.
TEST(SendToPanelArrangementTest, TheTrailingPanelKeepsItsWidthBetweenItAndACursorMovingAway)
{
    RECT panel{0, 0, 300, 220};
    POINT last{150, 110};
    // Near the panel, and steps under 5 pixels: it stays.
    EXPECT_FALSE(VMK::trailCursor(panel, POINT{400, 110}, last));
    EXPECT_FALSE(VMK::trailCursor(panel, POINT{403, 112}, last));
    // At x 700, 850 up to 1300, each step leaves a panel-width gap of 300 between the panel's
    // right edge and the cursor.
    for (LONG x = 700; x <= 1300; x += 150) {
        const auto at = VMK::trailCursor(panel, POINT{x, 110}, last);
        ASSERT_TRUE(at) << x;
        OffsetRect(&panel, at->x - panel.left, at->y - panel.top);
        EXPECT_EQ(panel.right, x - 300) << x;
        EXPECT_EQ(panel.top, 0) << x;
    }
    // Coming back toward the panel it waits.
    EXPECT_FALSE(VMK::trailCursor(panel, POINT{1200, 110}, last));
    // Moving away to the left it goes to the cursor's other side.
    panel = RECT{1000, 0, 1300, 220};
    last = POINT{700, 110};
    // Moving left, the panel goes to the cursor's right side, its left edge at 500 + 300 = 800.
    const auto left = VMK::trailCursor(panel, POINT{500, 110}, last);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->x, 800);
}

// Measured from the panel's centre, the reach is its width plus 200 across (1150 + 500 = 1650) and
// its height plus 200 down (610 + 420 = 1030). Only points past these limits count as beyond.
TEST(SendToPanelArrangementTest, TheCursorOutOfReachIsBeyondThePanelsSizePlus200)
{
    const RECT panel{1000, 500, 1300, 720}; // centre 1150, 610
    EXPECT_FALSE(VMK::beyondPanelReach(panel, POINT{1650, 610}));
    EXPECT_TRUE(VMK::beyondPanelReach(panel, POINT{1651, 610}));
    EXPECT_FALSE(VMK::beyondPanelReach(panel, POINT{1150, 1030}));
    EXPECT_TRUE(VMK::beyondPanelReach(panel, POINT{1150, 1031}));
}

} // namespace
