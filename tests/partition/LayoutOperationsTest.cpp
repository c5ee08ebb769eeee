// The layout changes of the snapping engine and the editor on work areas given as data: finer
// fixed layouts for a half or a quarter, custom layouts split and carved from the zones, the
// editor's save, and the rectangle helpers they use.
#include "PartitionFixture.h"
#include "PlacementFixture.h"

#include <DPEditModel.h>
#include <DPEditSnapshot.h>
#include <PartitionMessage.h>
#include <ZoneCutting.h>

#include <gtest/gtest.h>

namespace {

using test::edges;
using test::Edges;

std::vector<Edges> allEdges(const std::vector<RECT>& rects)
{
    std::vector<Edges> all;
    for (const RECT& rect : rects)
        all.push_back(edges(rect));
    return all;
}

class LayoutOperationsTest : public test::PartitionTest {
protected:
    LayoutOperationsTest() : PartitionTest(kFast)
    {
        start(test::twoScreens());
        mgr = std::make_unique<test::DataPartitionMgr>(&displays(), &partition(), true);
        // The DELL with its taskbar below, the AOC beside it.
        mgr->replaceMonitors({test::monitorRecord(1, {0, 0, 3840, 2160}, {0, 0, 3840, 2112}),
                              test::monitorRecord(2, {3840, 0, 5760, 1080}, {3840, 0, 5760, 1080})},
                             2);
        mgr->systemAreas = {{1, {0, 0, 3840, 2112}}, {2, {3840, 0, 5760, 1080}}};
        mgr->setProduct(&product());
    }

    // The monitor's layout, stored and applied.
    void layout(int monitor, int id)
    {
        partition().storeLayout(monitor, id);
        ASSERT_TRUE(mgr->computeZones(monitor, id, false));
    }
    Edges zoneEdges(INT_PTR parameter)
    {
        RECT rect{-1, -1, -1, -1};
        mgr->getZoneRect(parameter, rect);
        return edges(rect);
    }
    std::vector<Edges> zoneList(int monitor)
    {
        std::vector<Edges> all;
        for (const VMK::ZoneRecord& record : mgr->zones(monitor))
            if ((record.zoneId & 0xFF) != 0)
                all.push_back(edges(record.zone));
        return all;
    }

    std::unique_ptr<test::DataPartitionMgr> mgr;
};

TEST_F(LayoutOperationsTest, StepLayoutMovesToTheFinerLayoutThatHasTheHalfOrQuarter)
{
    const struct {
        int current;
        int zone;
        int code;
        int layout;     // afterwards
        INT_PTR answer;
    } cases[] = {
        {0, 0, 1, 2, 0x101}, {0, 0, 2, 2, 0x102}, {0, 0, 3, 1, 0x101}, {0, 0, 4, 1, 0x102},
        {0, 0, 5, 6, 0x101}, {0, 0, 6, 5, 0x102}, {0, 0, 7, 6, 0x102}, {0, 0, 8, 5, 0x103},
        {1, 1, 1, 6, 0x101}, {1, 1, 2, 6, 0x102}, {1, 2, 1, 5, 0x102}, {1, 2, 2, 5, 0x103},
        {2, 1, 3, 8, 0x101}, {2, 1, 4, 8, 0x102}, {2, 2, 3, 7, 0x102}, {2, 2, 4, 7, 0x103},
        {5, 1, 1, 4, 0x101}, {5, 1, 2, 4, 0x102}, {6, 3, 1, 4, 0x103}, {6, 3, 2, 4, 0x104},
        {7, 1, 3, 4, 0x101}, {7, 1, 4, 4, 0x103}, {8, 3, 3, 4, 0x102}, {8, 3, 4, 4, 0x104},
        // No rule: the layout stays.
        {0, 0, 0, 0, -1},    {0, 0, 9, 0, -1},    {1, 1, 3, 1, -1},    {1, 2, 5, 1, -1},
        {2, 1, 1, 2, -1},    {3, 2, 1, 3, -1},    {4, 1, 1, 4, -1},    {5, 2, 1, 5, -1},
        {5, 1, 3, 5, -1},    {6, 1, 1, 6, -1},    {7, 2, 3, 7, -1},    {8, 1, 3, 8, -1},
        {9, 1, 1, 9, -1},    {11, 1, 1, 11, -1},  {12, 4, 2, 12, -1},  {5, 1, 0, 5, -1},
    };
    for (const auto& c : cases) {
        layout(1, c.current);
        EXPECT_EQ(mgr->stepLayout(1, c.zone, c.code), c.answer) << c.current << "/" << c.zone << "/" << c.code;
        EXPECT_EQ(partition().getLayout(1), c.layout) << c.current << "/" << c.zone << "/" << c.code;
    }

    // From the left zone of layout 5, code 2 lands in the bottom-left quarter, not in layout 5's
    // old zone 2.
    layout(1, 5);
    ASSERT_EQ(mgr->stepLayout(1, 1, 2), 0x102);
    EXPECT_EQ(zoneEdges(0x102), (Edges{0, 1057, 1920, 2112}));
    EXPECT_EQ(zoneList(1).size(), 4u);
}

TEST_F(LayoutOperationsTest, SubtractRectLeavesWhatIsOutsideTheCut)
{
    const RECT zone{0, 0, 1000, 800};
    const struct {
        RECT cut;
        bool left;
        std::vector<Edges> pieces;
    } cases[] = {
        {{600, -50, 1050, 300}, true, {{600, 301, 1000, 800}, {0, 0, 599, 800}}},
        {{300, 300, 600, 500}, true, {{0, 0, 299, 800}, {601, 0, 1000, 800}}},
        {{3, 3, 997, 797}, false, {}},
        // Reaches the right edge without covering a corner: no inverted piece beyond it.
        {{600, 100, 1000, 200}, true, {{0, 0, 599, 800}}},
        {{-100, 300, 1100, 500}, true, {{0, 0, 1000, 299}, {0, 501, 1000, 800}}}, // no corner, across
        {{-10, -10, 400, 300}, true, {{0, 301, 400, 800}, {401, 0, 1000, 800}}},  // the top-left corner
        {{-10, 500, 400, 900}, true, {{0, 0, 400, 499}, {401, 0, 1000, 800}}},    // the bottom-left corner
        {{600, 500, 1100, 900}, true, {{600, 0, 1000, 499}, {0, 0, 599, 800}}},   // the bottom-right corner
        {{500, -10, 1100, 900}, true, {{0, 0, 499, 800}}},                       // the right side
        {{-10, 400, 1100, 900}, true, {{0, 0, 1000, 399}}},                      // the bottom side
        {{-10, -10, 1100, 600}, true, {{0, 601, 1000, 800}}},                    // the top side
        {{-10, -10, 1100, 300}, true, {{0, 301, 1000, 800}}},
        {{-10, -10, 1100, 805}, false, {}},                                      // covered within 5 pixels
        {{300, 300, 302, 500}, true, {{0, 0, 1000, 800}}},                       // thinner than 3 pixels
        {{2000, 0, 3000, 800}, true, {{0, 0, 1000, 800}}},                       // beside it
        {{-10, -10, 1100, 792}, false, {}},                                      // four corners within 10 pixels
        // A cut's edge 10 pixels from the zone's stays where it is; 9 pixels away it takes the edge.
        {{500, -10, 990, 900}, true, {{0, 0, 499, 800}, {991, 0, 1000, 800}}},
        {{500, -10, 991, 900}, true, {{0, 0, 499, 800}}},
        {{10, -10, 500, 900}, true, {{0, 0, 9, 800}, {501, 0, 1000, 800}}},
        {{-10, 10, 1100, 400}, true, {{0, 0, 1000, 9}, {0, 401, 1000, 800}}},
        {{-10, 400, 1100, 790}, true, {{0, 0, 1000, 399}, {0, 791, 1000, 800}}},
    };
    for (const auto& c : cases) {
        std::vector<RECT> pieces;
        EXPECT_EQ(VMK::SubtractRect(c.cut, zone, pieces), c.left) << edges(c.cut)[0] << "," << edges(c.cut)[1];
        EXPECT_EQ(allEdges(pieces), c.pieces) << edges(c.cut)[0] << "," << edges(c.cut)[1];
    }
}

TEST_F(LayoutOperationsTest, SliversMergeIntoTheirNeighboursAndEdgesSnapToTheWorkArea)
{
    const RECT work{0, 0, 1000, 800};
    const struct {
        const char* what;
        std::vector<RECT> rects;
        std::vector<Edges> merged;
    } cases[] = {
        {"a 60-pixel strip at the bottom", {{0, 0, 1000, 739}, {0, 740, 1000, 800}}, {{0, 0, 1000, 800}}},
        {"a strip at the top", {{0, 0, 1000, 59}, {0, 60, 1000, 800}}, {{0, 0, 1000, 800}}},
        {"a narrow column at the right", {{0, 0, 499, 800}, {500, 0, 949, 800}, {950, 0, 1000, 800}},
         {{0, 0, 499, 800}, {500, 0, 1000, 800}}},
        {"a narrow column at the left", {{0, 0, 40, 800}, {41, 0, 1000, 800}}, {{0, 0, 1000, 800}}},
        // No zone holds the probe above a strip under two zones: it is only dropped.
        {"a strip under two zones", {{0, 0, 499, 700}, {500, 0, 1000, 700}, {0, 701, 1000, 800}},
         {{0, 0, 499, 700}, {500, 0, 1000, 700}}},
    };
    for (const auto& c : cases) {
        std::vector<RECT> rects = c.rects;
        VMK::MergeSlivers(work, rects);
        EXPECT_EQ(allEdges(rects), c.merged) << c.what;
    }

    // Within 5 pixels an edge goes onto the work area's; at 6 it stays.
    std::vector<RECT> rects{{5, 4, 1915, 2107}, {1925, 0, 3834, 2106}};
    mgr->snapToWorkArea(1, rects);
    EXPECT_EQ(allEdges(rects), (std::vector<Edges>{{0, 0, 1915, 2112}, {1925, 0, 3834, 2106}}));
    std::vector<RECT> unknown{{5, 4, 1915, 2107}};
    mgr->snapToWorkArea(3, unknown); // no work area: as it was
    EXPECT_EQ(allEdges(unknown), (std::vector<Edges>{{5, 4, 1915, 2107}}));
}

TEST_F(LayoutOperationsTest, SplittingAZoneAnswersTheNewZoneThatHoldsTheHalf)
{
    layout(1, 3);
    ASSERT_EQ(zoneEdges(0x102), (Edges{1281, 0, 2561, 2112}));
    const INT_PTR answer = mgr->splitZoneToCustom(1, 2, 1);
    EXPECT_EQ(answer, 0x101); // the top half is the new layout's first zone, flags byte 0
    EXPECT_EQ(partition().getLayout(1), 9);
    EXPECT_EQ(zoneEdges(answer), (Edges{1281, 0, 2561, 1056}));
    // The pieces first, sharing their middle row, then the other zones.
    EXPECT_EQ(zoneList(1), (std::vector<Edges>{{1281, 0, 2561, 1056}, {1281, 1056, 2561, 2112},
                                               {0, 0, 1280, 2112}, {2562, 0, 3840, 2112}}));
    std::vector<RECT> cells;
    ASSERT_TRUE(VMK::DPEditModel::process().getCells(1, cells));
    EXPECT_EQ(cells.size(), 4u);

    EXPECT_EQ(mgr->splitZoneToCustom(1, 7, 1), -1); // no such zone
    EXPECT_EQ(mgr->splitZoneToCustom(1, 1, 9), -1); // no such half
    EXPECT_EQ(zoneList(1).size(), 4u);
}

TEST_F(LayoutOperationsTest, CarvingAnswersTheZoneAtTheNewRectanglesCentre)
{
    const struct {
        const char* what;
        int monitor;
        int layout;
        float fx, fy, fw, fh;
        INT_PTR answer;
        Edges zone;
    } cases[] = {
        {"the right half of the AOC", 2, 0, 0.5f, 0.0f, 0.5f, 1.0f, 0x201, {4800, 0, 5760, 1080}},
        // Round trip: {64, 100, 1000, 1000} comes back one pixel left, so its centre misses the
        // new zone's top-left quarter.
        {"a rectangle whose left edge moves", 1, 1, 64.0f / 3840, 100.0f / 2112, 936.0f / 3840, 900.0f / 2112, 0x101,
         {63, 100, 999, 1000}},
    };
    for (const auto& c : cases) {
        layout(c.monitor, c.layout);
        const INT_PTR answer = mgr->carveCustomZone(c.fx, c.fy, c.monitor, c.fw, c.fh);
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(zoneEdges(answer), c.zone) << c.what;
        EXPECT_EQ(partition().getLayout(c.monitor), 9) << c.what;
    }
    EXPECT_EQ(mgr->carveCustomZone(0, 0, 3, 0.5f, 0.5f), -1); // no work area
}

TEST_F(LayoutOperationsTest, SavingStoresEachMonitorAndAnnouncesItOnceAfterAll)
{
    VMK::DPEditSnapshot snapshot;
    snapshot.add(1, {{0, 0, 1920, 2112}, {1921, 0, 3840, 2112}});
    snapshot.add(2, {{3842, 3, 5760, 540}, {3840, 541, 5760, 1080}});
    snapshot.add(3, {{0, 0, 100, 100}}); // a monitor whose work area is no longer known
    events.clear();
    mgr->saveCustomLayouts(snapshot);
    dispatcher.drain();

    VMK::ZoneList dell;
    VMK::ZoneList aoc;
    ASSERT_TRUE(partition().getCustomZonesAt(1, dell, 0));
    ASSERT_TRUE(partition().getCustomZonesAt(2, aoc, 0));
    ASSERT_EQ(dell.size(), 2u);
    EXPECT_FLOAT_EQ(dell[0].right, 0.5f);
    EXPECT_FLOAT_EQ(dell[1].left, 0.5f);
    ASSERT_EQ(aoc.size(), 2u);
    EXPECT_FLOAT_EQ(aoc[0].left, 0.0f); // snapped onto the work area's edges
    EXPECT_FLOAT_EQ(aoc[0].top, 0.0f);
    EXPECT_FLOAT_EQ(aoc[0].bottom, 0.5f);
    std::vector<RECT> cells;
    ASSERT_TRUE(VMK::DPEditModel::process().getCells(2, cells));
    EXPECT_EQ(allEdges(cells), (std::vector<Edges>{{3840, 0, 5760, 540}, {3840, 541, 5760, 1080}}));

    for (int monitor : {1, 2, 3})
        EXPECT_EQ(partition().getLayout(monitor), 9) << monitor;
    std::vector<std::wstring> keys;
    for (const auto& event : events.events())
        keys.push_back(event.key);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"partition_changed", L"partition_changed", L"partition_changed",
                                               L"dp_custom_saved"}));
    int applied = 0;
    for (const auto& handled : dispatcher.handled())
        applied += handled.message == VMK::kApplyLayoutMessage && handled.data == 9 ? 1 : 0;
    EXPECT_EQ(applied, 3);

    events.clear();
    mgr->saveCustomLayouts(VMK::DPEditSnapshot{});
    EXPECT_EQ(events.count(L"dp_custom_saved"), 0); // nothing saved, nothing announced
}

} // namespace
