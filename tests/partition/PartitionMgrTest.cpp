// The zone tables of each monitor on work areas given as data: layouts by id, zone 0, custom and
// template zones through the partition's interface, lookups by parameter and by point, and the
// workspace conversion with the taskbar on the left.
#include "PartitionFixture.h"

#include <DPEditModel.h>
#include <LayoutTables.h>

#include <gtest/gtest.h>

namespace {

using VMK::PartitionMonitor;
using VMK::ZoneRecord;

bool same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

using test::DataPartitionMgr;
using test::monitorRecord;

class PartitionMgrTest : public test::PartitionTest {
protected:
    PartitionMgrTest() : PartitionTest(kFast) {}

    // Each manager gets the same two monitors as data: monitor 1's work area starts at x = 60,
    // while monitor 2's work area is its whole screen.
    std::unique_ptr<DataPartitionMgr> make(bool windows7, test::PartitionKind kind = test::PartitionKind::Base)
    {
        start(test::twoScreens(), kind);
        auto mgr = std::make_unique<DataPartitionMgr>(&displays(), &partition(), windows7);
        // The DELL with its taskbar on the left, the AOC beside it.
        mgr->replaceMonitors({monitorRecord(1, {0, 0, 3840, 2160}, {60, 0, 3840, 2160}),
                              monitorRecord(2, {3840, 0, 5760, 1080}, {3840, 0, 5760, 1080})},
                             2);
        // The system work areas match the records, so both sources agree on every monitor.
        mgr->systemAreas = {{1, {60, 0, 3840, 2160}}, {2, {3840, 0, 5760, 1080}}};
        return mgr;
    }
};

TEST_F(PartitionMgrTest, EveryLayoutIdGivesItsZonesAndZoneZero)
{
    auto mgr = make(true, test::PartitionKind::Brand);
    const struct {
        int layout;
        bool computed;
        // Each case gives the layout, whether computeZones should return true, and how many
        // entries monitor 2's table then holds.
        size_t zones; // zone 0 included
    } cases[] = {
        {0, true, 1},  {1, true, 3},  {2, true, 3},   {3, true, 4},   {4, true, 5},  {5, true, 4},
        {6, true, 4},  {7, true, 4},  {8, true, 4},   {9, true, 5},   {10, true, 5}, {11, true, 5},
        {12, true, 5}, {16, true, 4}, {25, true, 7},  {13, false, 0}, {14, false, 0}, {-1, false, 0},
        {32, false, 0},
        {29, true, 2}, // set 1 holds nothing: the current layout 0's one zone
    };
    for (const auto& c : cases) {
        // Each case starts from cleared tables, so a layout that is not computed leaves zero
        // entries.
        mgr->clearZones(0);
        EXPECT_EQ(mgr->computeZones(2, c.layout, false), c.computed) << c.layout;
        const auto zones = mgr->zones(2);
        EXPECT_EQ(zones.size(), c.zones) << c.layout;
        if (c.computed) {
            // Zone 0 comes first, takes id 0x200 (monitor 2 << 8), and covers monitor 2's whole
            // work area.
            EXPECT_EQ(zones.front().zoneId, 0x200);
            EXPECT_TRUE(same(zones.front().zone, {3840, 0, 5760, 1080}));
        }
        // Filling monitor 2 never puts entries in monitor 1's table.
        EXPECT_TRUE(mgr->zones(1).empty()) << c.layout;
    }
}

TEST_F(PartitionMgrTest, TheBrandsLayout16InPixels)
{
    auto mgr = make(true, test::PartitionKind::Brand);
    mgr->replaceMonitors({monitorRecord(1, {0, 0, 1000, 800}, {0, 0, 1000, 800})}, 1);
    mgr->systemAreas = {{1, {0, 0, 1000, 800}}};
    ASSERT_TRUE(mgr->computeZones(1, 16, false));
    // Each zone starts one pixel after the previous zone's right edge: 0..170, 171..830 and
    // 831..1000 give widths of 170, 659 and 169.
    const RECT expected[] = {{0, 0, 170, 800}, {171, 0, 830, 800}, {831, 0, 1000, 800}};
    for (int zone = 1; zone <= 3; ++zone) {
        RECT rect{};
        // The ids run 0x101 to 0x103, and a found zone returns its id unchanged.
        EXPECT_EQ(mgr->getZoneRect((1 << 8) | zone, rect), (1 << 8) | zone);
        EXPECT_TRUE(same(rect, expected[zone - 1])) << zone;
    }
}

TEST_F(PartitionMgrTest, ADegenerateZoneKeepsItsNumberAndTheOnesAfterIt)
{
    auto mgr = make(true);
    mgr->replaceMonitors({monitorRecord(1, {0, 0, 1000, 800}, {0, 0, 1000, 800})}, 1);
    mgr->systemAreas = {{1, {0, 0, 1000, 800}}};
    // The middle zone spans only 0.5 to 0.5000001 of the width. Storing layout 9 first makes
    // computing layout 9 use these custom rectangles.
    ASSERT_TRUE(partition().setCustomZonesAt(1, {{0, 0, 0.5f, 1}, {0.5f, 0, 0.5000001f, 1}, {0.5f, 0, 1, 1}}, 0));
    partition().storeLayout(1, 9);
    ASSERT_TRUE(mgr->computeZones(1, 9, false));
    RECT third{};
    EXPECT_EQ(mgr->getZoneRect(0x103, third), 0x103);
    // The third zone starts at 501, one past the half-way point 500, and keeps number 3 even
    // though the zone before it is degenerate.
    EXPECT_TRUE(same(third, {501, 0, 1000, 800}));
    RECT second{};
    EXPECT_EQ(mgr->getZoneRect(0x102, second), 0x102);
    EXPECT_GT(second.left, second.right); // inverted, still zone 2
}

TEST_F(PartitionMgrTest, ACustomLayoutsRectanglesBecomeTheEditorsCells)
{
    auto mgr = make(true);
    // Half of monitor 2's 1920-pixel width ends the first cell at 4800, and the second cell starts
    // one pixel later at 4801.
    ASSERT_TRUE(partition().setCustomZonesAt(2, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}, 0));
    ASSERT_TRUE(mgr->computeZones(2, 9, false));
    std::vector<RECT> cells;
    ASSERT_TRUE(VMK::DPEditModel::process().getCells(2, cells));
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_TRUE(same(cells[0], {3840, 0, 4800, 1080}));
    EXPECT_TRUE(same(cells[1], {4801, 0, 5760, 1080}));
}

TEST_F(PartitionMgrTest, AtMost255ZonesAreKept)
{
    auto mgr = make(true);
    // 300 identical rectangles go in, but only 255 entries are kept, and the last id has 0xFF in
    // its low byte.
    std::vector<RECT> rects(300, RECT{3840, 0, 3900, 60});
    EXPECT_TRUE(mgr->addRectZones(2, rects));
    const auto zones = mgr->zones(2);
    ASSERT_EQ(zones.size(), 255u);
    EXPECT_EQ(zones.back().zoneId, 0x2FF);
}

TEST_F(PartitionMgrTest, LookupsByParameterAndByPoint)
{
    // The false argument selects the behaviour from before Windows 7 used by the point lookups
    // below.
    auto mgr = make(false);
    ASSERT_TRUE(mgr->computeZones(2, 4, false));
    ASSERT_TRUE(mgr->computeZones(1, 0, false));
    RECT rect{1, 2, 3, 4};
    // The low word 0x203 selects the zone and is the value returned; the high word 8 selects the
    // part of that zone that is written into rect.
    EXPECT_EQ(mgr->getZoneRect(0x0203 | (8 << 16), rect), 0x203);
    EXPECT_TRUE(same(rect, {5281, 270, 5760, 540})); // the top-right zone's bottom-right quarter
    RECT untouched{1, 2, 3, 4};
    // Layout 4 leaves monitor 2 without a zone 9, so 0 is returned and the rectangle is left as it
    // was.
    EXPECT_EQ(mgr->getZoneRect(0x0209, untouched), 0);
    EXPECT_EQ(mgr->getZoneRect(0x0901, untouched), 0); // monitor 9 has no table
    EXPECT_TRUE(same(untouched, {1, 2, 3, 4}));

    // A point in the lower-left part of monitor 2 finds zone 2 and writes that zone's rectangle.
    EXPECT_EQ(mgr->zoneAtPoint({3900, 600}, rect), 0x202);
    EXPECT_TRUE(same(rect, {3840, 541, 4800, 1080}));
    EXPECT_EQ(mgr->zoneAtPoint({1000, 0}, rect), 0x100); // before Windows 7 zone 0's top edge
    EXPECT_EQ(mgr->zoneAtPoint({1000, 1}, rect), 0);
    EXPECT_EQ(mgr->zoneAtPoint({10, 10}, rect), 0); // under the taskbar
}

TEST_F(PartitionMgrTest, MonitorsAboveTheCountOrWithoutATableChangeNothing)
{
    auto mgr = make(true);
    ASSERT_TRUE(mgr->computeZones(1, 1, false));
    // Monitor 3 lies above the monitor count of 2, so nothing is computed or stored, even with the
    // last argument set to true.
    EXPECT_FALSE(mgr->computeZones(3, 1, true));
    EXPECT_EQ(partition().getLayout(3), -1); // not even stored
    EXPECT_EQ(mgr->zones(1).size(), 3u);
    // With monitor 9 as the only record, computing succeeds but monitor 9 gets no table; monitor
    // 1's table survives the replacement.
    mgr->replaceMonitors({monitorRecord(9, {0, 0, 100, 100}, {0, 0, 100, 100})}, 9);
    EXPECT_TRUE(mgr->computeZones(9, 1, false));
    EXPECT_TRUE(mgr->zones(9).empty());
    EXPECT_EQ(mgr->zones(1).size(), 3u);
}

TEST_F(PartitionMgrTest, AStoredLayoutWithoutZonesIsStoredAllTheSame)
{
    auto mgr = make(true);
    ASSERT_TRUE(mgr->computeZones(2, 1, false));
    // Layout 13 yields no zones, so the call returns false, yet the true argument still stores it
    // as monitor 2's layout.
    EXPECT_FALSE(mgr->computeZones(2, 13, true));
    EXPECT_EQ(partition().getLayout(2), 13);
    EXPECT_EQ(mgr->zones(2).size(), 3u); // the tables keep their zones
}

TEST_F(PartitionMgrTest, WorkspaceCoordinatesWithTheTaskbarOnTheLeft)
{
    auto mgr = make(true);
    RECT window{100, 100, 900, 700};
    // The window lies on monitor 1, whose work area starts at x = 60, so it shifts 60 pixels left,
    // from 100..900 to 40..840; its top stays the same because the work area starts at y = 0.
    mgr->toWorkspace(window);
    EXPECT_TRUE(same(window, {40, 100, 840, 700}));
    RECT onAoc{4000, 100, 4400, 500};
    mgr->toWorkspace(onAoc);
    // Monitor 2's work area equals its screen, so the window does not move.
    EXPECT_TRUE(same(onAoc, {4000, 100, 4400, 500}));
    RECT nowhere{-900, -900, -800, -800};
    mgr->toWorkspace(nowhere);
    // A rectangle on no monitor is left as it was.
    EXPECT_TRUE(same(nowhere, {-900, -900, -800, -800}));
    PartitionMonitor record{};
    EXPECT_TRUE(mgr->monitorAtPoint(3840, 1080, record));
    EXPECT_EQ(record.number, 1); // edges belong to both; the first number wins
}

} // namespace
