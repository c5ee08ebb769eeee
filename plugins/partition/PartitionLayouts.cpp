// The layout changes of the partition: finer fixed layouts for a half or a quarter of a zone,
// custom layouts split or carved from the current zones, and the editor's saved layouts.
#include "PartitionMgr.h"

#include "DPEditModel.h"
#include "DPEditSnapshot.h"
#include "DesktopPartitonPlugin.h"
#include "IDesktopPartition.h"
#include "PartitionMessage.h"
#include "ZoneCutting.h"

#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <PartitionServices.h>

#include <cstdlib>
#include <vector>

namespace VMK {
namespace {

constexpr LONG kWorkAreaSnap = 5;

// Which finer fixed layout holds the half or quarter a code names, by the current layout.
struct LayoutStep {
    int current;
    int zone;       // the zone the window is in; 0 for any
    int code;
    int layout;     // the finer layout
    int resultZone; // its zone that holds the part
};

constexpr LayoutStep kSteps[] = {
    {0, 0, 1, 2, 1}, {0, 0, 2, 2, 2}, {0, 0, 3, 1, 1}, {0, 0, 4, 1, 2},
    {0, 0, 5, 6, 1}, {0, 0, 6, 5, 2}, {0, 0, 7, 6, 2}, {0, 0, 8, 5, 3},
    {5, 1, 1, 4, 1}, {5, 1, 2, 4, 2},
    {6, 3, 1, 4, 3}, {6, 3, 2, 4, 4},
    {7, 1, 3, 4, 1}, {7, 1, 4, 4, 3},
    {8, 3, 3, 4, 2}, {8, 3, 4, 4, 4},
};

// Layouts 1 and 2 step from their first zone to one layout and from the others to another.
struct SplitStep {
    int current;
    int firstCode;  // the codes are this one and the next
    int fromFirst;
    int fromOther;
};
constexpr SplitStep kSplitSteps[] = {{1, 1, 6, 5}, {2, 3, 8, 7}};

// The halves or quarters of a zone, sharing their middle row or column.
std::vector<RECT> splitPieces(const RECT& r, int code)
{
    const LONG cx = r.left + (r.right - r.left) / 2;
    const LONG cy = r.top + (r.bottom - r.top) / 2;
    switch (code) {
    case 1:
    case 2:
        return {{r.left, r.top, r.right, cy}, {r.left, cy, r.right, r.bottom}};
    case 3:
    case 4:
        return {{r.left, r.top, cx, r.bottom}, {cx, r.top, r.right, r.bottom}};
    case 5:
    case 6:
    case 7:
    case 8:
        return {{r.left, r.top, cx, cy}, {cx, r.top, r.right, cy}, {r.left, cy, cx, r.bottom}, {cx, cy, r.right, r.bottom}};
    default:
        return {};
    }
}

POINT centreOf(const RECT& rect)
{
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

} // namespace

INT_PTR PartitionMgr::stepLayout(int monitor, int zone, int code)
{
    if (m_partition == nullptr || code < 1 || code > 8)
        return -1;
    const int current = m_partition->getLayout(monitor);
    int layout = -1;
    int resultZone = 0;
    for (const LayoutStep& step : kSteps) {
        if (step.current == current && (step.zone == 0 || step.zone == zone) && step.code == code) {
            layout = step.layout;
            resultZone = step.resultZone;
        }
    }
    for (const SplitStep& step : kSplitSteps) {
        if (step.current == current && (code == step.firstCode || code == step.firstCode + 1)) {
            const bool first = zone == 1;
            layout = first ? step.fromFirst : step.fromOther;
            resultZone = (first ? 1 : 2) + (code - step.firstCode);
        }
    }
    if (layout < 0)
        return -1;
    // Layout 4 is applied as any fixed layout is: stored while the monitor is counted, its table
    // cleared (a zone number the old layout used would otherwise keep its old rectangle), the
    // quarters and zone 0.
    computeZones(monitor, layout, true);
    return zoneParameter(monitor, resultZone, 0);
}

INT_PTR PartitionMgr::splitZoneToCustom(int monitor, int zone, int code)
{
    RECT whole{};
    std::vector<RECT> pieces;
    if (m_partition == nullptr || getZoneRect(zoneParameter(monitor, zone, 0), whole) == 0 ||
        (pieces = splitPieces(whole, code)).empty())
        return -1;
    for (const RECT& other : currentZoneRects(monitor))
        if (!EqualRect(&other, &whole))
            pieces.push_back(other);
    storeCustomLayout(monitor, pieces);
    // The new layout numbers the pieces first, so the old zone number names another zone: the
    // answer is the zone the window is put in.
    const RECT placed = halfOrQuarter(whole, code);
    const int found = zoneHolding(monitor, centreOf(placed));
    return found != 0 ? zoneParameter(monitor, found & 0xFF, 0) : zoneParameter(monitor, zone, code);
}

INT_PTR PartitionMgr::carveCustomZone(float fx, float fy, int monitor, float fw, float fh)
{
    RECT workArea{};
    if (m_partition == nullptr || !getWorkArea(monitor, workArea))
        return -1;
    const RECT carved = fractionRect(workArea, fx, fy, fw, fh);
    std::vector<RECT> pieces{carved};
    for (const RECT& zone : currentZoneRects(monitor))
        SubtractRect(carved, zone, pieces);
    storeCustomLayout(monitor, pieces);
    // A custom zone is hit only on its top-left quarter, whose corner the carved centre touches;
    // a pixel lost in the fraction round trip misses it, so the zone rectangles count too.
    const POINT centre = centreOf(carved);
    RECT hit{};
    int found = zoneAtPoint(centre, hit);
    if (found == 0)
        found = zoneHolding(monitor, centre);
    return zoneParameter(monitor, found & 0xFF, 0);
}

std::vector<RECT> PartitionMgr::currentZoneRects(int monitor)
{
    std::vector<RECT> rects;
    if (m_partition->isCustomLayout(m_partition->getLayout(monitor))) {
        DPEditModel::process().getCells(monitor, rects);
        return rects;
    }
    RECT workArea{};
    getWorkArea(monitor, workArea);
    for (const ZoneRecord& record : zones(monitor))
        if (!EqualRect(&record.zone, &workArea))
            rects.push_back(record.zone);
    return rects;
}

SaveAnswer PartitionMgr::storeCustomCells(int monitor, std::vector<RECT>& cells)
{
    snapToWorkArea(monitor, cells);
    ZoneList fractions;
    SaveAnswer answer = SaveAnswer::written();
    if (m_partition != nullptr && pixelsToFractions(monitor, cells, fractions)) {
        const int index = m_partition->customIndex(m_partition->customLayoutId());
        // The plug-in tells the pages what became of the set; its interface answers only
        // whether the file took it.
        if (auto* plugin = dynamic_cast<DesktopPartitonPlugin*>(m_partition))
            answer = plugin->storeCustomZonesAt(monitor, fractions, index);
        else if (!m_partition->setCustomZonesAt(monitor, fractions, index))
            answer = SaveAnswer::waiting();
        // The stored fractions are what the layout is rebuilt from: the cells follow them.
        fractionsToPixels(monitor, fractions, cells);
    }
    DPEditModel& model = DPEditModel::process();
    model.setCells(monitor, cells);
    model.commit(monitor);
    return answer;
}

void PartitionMgr::storeCustomLayout(int monitor, std::vector<RECT>& pieces)
{
    // A layout made by a snap is the session's at once; a file that cannot take it yet has it
    // written later.
    if (!storeCustomCells(monitor, pieces))
        DebugPrint(L"PartitionMgr: screen %d's new layout is not in its file yet\n", monitor);
    computeZones(monitor, m_partition->customLayoutId(), true);
}

void PartitionMgr::saveCustomLayouts(const DPEditSnapshot& snapshot)
{
    bool saved = false;
    for (int monitor : snapshot.screens()) {
        std::vector<RECT> cells = snapshot.cells(monitor);
        // What became of each set is told by the plug-in as it stores it.
        if (!storeCustomCells(monitor, cells))
            DebugPrint(L"PartitionMgr: screen %d's edited layout is not in its file yet\n", monitor);
        if (m_partition != nullptr)
            m_partition->setLayout(monitor, m_partition->customLayoutId());
        saved = true;
    }
    if (!saved || m_product == nullptr)
        return;
    DataEventArgs args(L"dp_custom_saved");
    m_product->fireDataEvent(kPartitionPluginId, &args);
}

void PartitionMgr::snapToWorkArea(int monitor, std::vector<RECT>& rects)
{
    RECT work{};
    if (!getWorkArea(monitor, work))
        return;
    const auto closeTo = [](LONG edge, LONG border) { return std::labs(edge - border) <= kWorkAreaSnap; };
    for (RECT& rect : rects) {
        if (closeTo(rect.left, work.left))
            rect.left = work.left;
        if (closeTo(rect.right, work.right))
            rect.right = work.right;
        if (closeTo(rect.top, work.top))
            rect.top = work.top;
        if (closeTo(rect.bottom, work.bottom))
            rect.bottom = work.bottom;
    }
    MergeSlivers(work, rects);
}

int PartitionMgr::zoneHolding(int monitor, POINT point)
{
    for (const ZoneRecord& record : zones(monitor))
        if ((record.zoneId & 0xFF) != 0 && pointInRect(record.zone, point))
            return record.zoneId;
    return 0;
}

bool PartitionMgr::pixelsToFractions(int monitor, const std::vector<RECT>& rects, ZoneList& zones)
{
    zones.clear();
    RECT workArea{};
    if (!systemWorkArea(monitor, workArea))
        return false;
    for (const RECT& rect : rects)
        zones.push_back(pixelsToFraction(rect, workArea));
    return true;
}

RECT PartitionMgr::fractionRect(const RECT& workArea, float fx, float fy, float fw, float fh)
{
    const int width = workArea.right - workArea.left;
    const int height = workArea.bottom - workArea.top;
    const LONG x = workArea.left + scaledPixels(width, fx);
    const LONG y = workArea.top + scaledPixels(height, fy);
    return RECT{x, y, x + scaledPixels(width, fw), y + scaledPixels(height, fh)};
}

} // namespace VMK
