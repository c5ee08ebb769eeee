/*
 * Computes the send-to panel's geometry from a list of screens. The panel is either a fixed row of
 * equal slots or a scaled miniature of the desktop, with frames around slots and zones. Further
 * helpers place the miniature zones, stand the panel beside the cursor and move it after a cursor
 * that walks away. Flag bits from panel_flags decide which screens count and whether frames and
 * on-top work areas are filled. Only trailCursor keeps state, and that state is the caller's last
 * cursor point.
 */
#include "PanelArrangement.h"

#include "ZoneGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VMK {
namespace {

// Row layout: equal slots kRowEdge from the panel's top and left.
constexpr int kRowSlotWidth = 268;
constexpr int kRowSlotHeight = 156;
constexpr int kRowPitch = 284; // a slot and the 16 pixels to the next
constexpr int kRowEdge = 32;
constexpr int kRowHeight = 220;
// A monitor frame reaches 7 pixels out with a 15-pixel band, and a zone frame 5 out with a
// 10-pixel band.
constexpr int kMonitorFrameOutset = 7;
constexpr int kMonitorFrameBand = 15;
constexpr int kZoneFrameOutset = 5;
constexpr int kZoneFrameBand = 10;
// Zones past the 99th are dropped, matching the 99 zone numbers the targeting code searches.
constexpr std::size_t kMiniatureZones = 99;
// Trailing ignores moves under 5 pixels on both axes and keeps a margin of at least 160 pixels
// around the panel.
constexpr int kTrailMargin = 160;
constexpr LONG kTrailStep = 5;
// Detaching distance beyond the panel's size, measured per axis from its centre.
constexpr int kReach = 200;

// Desktop x, then y, ascending; a later screen goes before the first with a larger place.
std::vector<const PanelScreen*> inDesktopOrder(const std::vector<PanelScreen>& screens)
{
    // Insertion with a strict comparison, so screens at the same place keep their input order. The
    // pointers refer into `screens`, which must outlive the result.
    std::vector<const PanelScreen*> order;
    for (const PanelScreen& screen : screens) {
        auto at = std::find_if(order.begin(), order.end(), [&screen](const PanelScreen* placed) {
            return placed->desktop.left > screen.desktop.left ||
                   (placed->desktop.left == screen.desktop.left && placed->desktop.top > screen.desktop.top);
        });
        order.insert(at, &screen);
    }
    return order;
}

std::vector<const PanelScreen*> proportionalScreens(const std::vector<PanelScreen>& screens, unsigned flags)
{
    // Unfiltered, every screen counts. Filtered, only the accepted makers' screens not on layout
    // 10 count, in input order.
    std::vector<const PanelScreen*> used;
    const bool filtered = panelFiltersScreens(flags);
    for (const PanelScreen& screen : screens)
        if (!filtered || (panelTakesMaker(flags, screen.manufacturer) && screen.layout != 10))
            used.push_back(&screen);
    return used;
}

struct Bounds {
    // The box starts at {0, 0, 0, 0}, so it stretches to the origin even when every screen lies
    // right of or below it.
    RECT box{0, 0, 0, 0}; // with the desktop origin
    LONG largestWidth = 0;
    LONG largestHeight = 0;
};

Bounds boundsOf(const std::vector<const PanelScreen*>& screens)
{
    // Screens {0, 0, 3840, 2160} and {3840, 0, 5760, 1080} give the box {0, 0, 5760, 2160},
    // largest width 3840 and largest height 2160.
    Bounds bounds;
    for (const PanelScreen* screen : screens) {
        bounds.box.left = std::min(bounds.box.left, screen->desktop.left);
        bounds.box.top = std::min(bounds.box.top, screen->desktop.top);
        bounds.box.right = std::max(bounds.box.right, screen->desktop.right);
        bounds.box.bottom = std::max(bounds.box.bottom, screen->desktop.bottom);
        bounds.largestWidth = std::max(bounds.largestWidth, rectWidth(screen->desktop));
        bounds.largestHeight = std::max(bounds.largestHeight, rectHeight(screen->desktop));
    }
    return bounds;
}

// Floating point, each result truncated: integer division would lose the proportions (a
// 5760-pixel desktop over a 3840-pixel screen is 1.5, not 1). Multiplied before divided, so
// that a screen as tall as the desktop fills the panel's height exactly.
LONG scaled(LONG value, LONG span, LONG whole)
{
    return static_cast<LONG>(static_cast<double>(value) * span / whole);
}

RECT slotIn(const RECT& desktop, const RECT& box, SIZE panel, int gap)
{
    const LONG spanX = panel.cx - 2 * gap;
    const LONG spanY = panel.cy - 2 * gap;
    const LONG wide = rectWidth(box);
    const LONG high = rectHeight(box);
    return RECT{scaled(desktop.left - box.left, spanX, wide) + gap, scaled(desktop.top - box.top, spanY, high) + gap,
                scaled(desktop.right - box.left, spanX, wide) + gap,
                scaled(desktop.bottom - box.top, spanY, high) + gap};
}

} // namespace

bool panelFiltersScreens(unsigned flags)
{
    using namespace panel_flags;
    // One brand bit alone does not filter; both must be set: 0x8000 gives false, 0x18000 true. The
    // own-maker bit filters by itself.
    return (flags & kOwnMakerOnly) != 0 || (flags & (kBrandMonitors | kBrandMonitorsToo)) == (kBrandMonitors | kBrandMonitorsToo);
}

bool panelTakesMaker(unsigned flags, const std::wstring& manufacturer)
{
    // The own-maker bit wins over the brand bits and passes a single maker string. Comparisons are
    // exact, so case matters.
    if (flags & panel_flags::kOwnMakerOnly)
        return manufacturer == L"Zorv";
    if (panelFiltersScreens(flags))
        return manufacturer == L"KWZ" || manufacturer == L"TAVO";
    return true;
}

PanelArrangement arrangeInRow(const std::vector<PanelScreen>& screens, unsigned flags)
{
    PanelArrangement arrangement;
    // Also here, so that the panel can stand on top of a monitor without the brand's cells.
    if (flags & panel_flags::kOnTop)
        for (const PanelScreen& screen : screens)
            arrangement.workAreas.push_back(screen.workArea);
    // One pitch per screen plus 48: two screens give 616. The slots run 32 to 300 and 316 to 584,
    // leaving 32 on the right.
    arrangement.width = static_cast<int>(screens.size()) * kRowPitch + 48;
    arrangement.height = kRowHeight;
    int position = 0;
    // Positions follow desktop order, not input order. Every screen gets a slot with no maker
    // filter, and a repeated index overwrites the earlier slot.
    for (const PanelScreen* screen : inDesktopOrder(screens)) {
        const LONG left = kRowEdge + kRowPitch * position++;
        const RECT slot{left, kRowEdge, left + kRowSlotWidth, kRowEdge + kRowSlotHeight};
        arrangement.slots[screen->index] = DPSlot{screen->layout, slot};
        if (flags & panel_flags::kFrames)
            arrangement.frames[screen->index] = monitorFrame(slot);
    }
    return arrangement;
}

PanelArrangement arrangeInProportion(const std::vector<PanelScreen>& screens, const PanelCells& cells,
                                     unsigned flags, SIZE previous)
{
    PanelArrangement arrangement;
    // Starts at the previous size, which the early return below keeps.
    arrangement.width = previous.cx;
    arrangement.height = previous.cy;
    if (flags & panel_flags::kOnTop)
        for (const PanelScreen& screen : screens)
            arrangement.workAreas.push_back(screen.workArea);
    const std::vector<const PanelScreen*> used = proportionalScreens(screens, flags);
    const Bounds bounds = boundsOf(used);
    // Nothing to scale by: no slots, and the panel keeps its size.
    if (used.empty() || bounds.largestWidth <= 0 || bounds.largestHeight <= 0)
        return arrangement;
    // Sized so the largest screen's slot is cells.slotWidth by cells.slotHeight. A 5760-pixel box
    // over a 3840-pixel largest screen with 268 gives 402, plus two gaps. Width and height may be
    // scaled by different screens.
    arrangement.width = scaled(rectWidth(bounds.box), cells.slotWidth, bounds.largestWidth) + 2 * cells.gap;
    arrangement.height = scaled(rectHeight(bounds.box), cells.slotHeight, bounds.largestHeight) + 2 * cells.gap;
    const SIZE panel{arrangement.width, arrangement.height};
    // Neighbouring screens share their slots' common column or row (a 3840-pixel screen beside
    // a 1920-pixel one gives {6, 6, 276, 164} and {276, 6, 411, 85}): rectangles include their
    // edges, so a point there hits the slot first in screen order, and the later miniature is
    // drawn over that column.
    for (const PanelScreen* screen : used) {
        const RECT slot = slotIn(screen->desktop, bounds.box, panel, cells.gap);
        arrangement.slots[screen->index] = DPSlot{screen->layout, slot};
        if (flags & panel_flags::kFrames)
            arrangement.frames[screen->index] = monitorFrame(slot);
    }
    return arrangement;
}

std::optional<RECT> proportionalSlot(const std::vector<PanelScreen>& screens, int index, SIZE panel, int gap)
{
    // The bounds cover every screen, unfiltered, and the panel size is the caller's.
    std::vector<const PanelScreen*> all;
    const PanelScreen* wanted = nullptr;
    for (const PanelScreen& screen : screens) {
        all.push_back(&screen);
        if (screen.index == index)
            wanted = &screen;
    }
    const Bounds bounds = boundsOf(all);
    // Nothing when the index is not among the screens or the box has no area, which also keeps
    // `scaled` from dividing by zero.
    if (wanted == nullptr || rectWidth(bounds.box) <= 0 || rectHeight(bounds.box) <= 0)
        return std::nullopt;
    return slotIn(wanted->desktop, bounds.box, panel, gap);
}

PanelFrame monitorFrame(const RECT& slot)
{
    // The slot {32, 32, 300, 188} gives the frame at (25, 25), 282 x 170, band 15.
    return PanelFrame{slot.left - kMonitorFrameOutset, slot.top - kMonitorFrameOutset,
                      rectWidth(slot) + 2 * kMonitorFrameOutset, rectHeight(slot) + 2 * kMonitorFrameOutset,
                      kMonitorFrameBand};
}

PanelFrame zoneFrame(const RECT& zone, bool bands)
{
    // Without bands the frame is the zone itself with band 0, so bandRegion finds no band in it.
    if (!bands)
        return PanelFrame{zone.left, zone.top, rectWidth(zone), rectHeight(zone), 0};
    return PanelFrame{zone.left - kZoneFrameOutset, zone.top - kZoneFrameOutset, rectWidth(zone) + 2 * kZoneFrameOutset,
                      rectHeight(zone) + 2 * kZoneFrameOutset, kZoneFrameBand};
}

std::vector<RECT> miniatureZones(const ZoneList& zones, SIZE content, int inset)
{
    std::vector<RECT> rects;
    if (content.cx <= 0 || content.cy <= 0)
        return rects;
    const RECT area{0, 0, content.cx, content.cy};
    for (const ZoneRect& zone : zones) {
        // One fraction that is no number discards the whole list. The check runs before the cap,
        // so a bad zone past the 99th still empties it.
        if (!std::isfinite(zone.left) || !std::isfinite(zone.top) || !std::isfinite(zone.right) ||
            !std::isfinite(zone.bottom))
            return {};
        if (rects.size() == kMiniatureZones)
            continue;
        // Fractions are taken against the content's size and then shifted by the inset, so the
        // rectangles are relative to the slot's top-left.
        RECT pixels = fractionToPixels(zone, area);
        OffsetRect(&pixels, inset, inset);
        rects.push_back(pixels);
    }
    return rects;
}

POINT keepInside(POINT at, SIZE size, const RECT& work)
{
    // Edge by edge: a panel near one edge stays by the cursor instead of jumping to a corner.
    if (at.x < work.left)
        at.x = work.left;
    if (at.y < work.top)
        at.y = work.top;
    // The right and bottom checks run last, so a panel larger than the work area lines up with the
    // right and bottom edges and reaches past the left and top.
    if (at.x + size.cx > work.right)
        at.x = work.right - size.cx;
    if (at.y + size.cy > work.bottom)
        at.y = work.bottom - size.cy;
    return at;
}

POINT placePanel(POINT point, int alignment, SIZE size, const RECT* workArea)
{
    // The two low bits choose the side: 0 or 3 put the panel's left at the point, 1 or 2 its
    // right. The bottom is always at the point. For (500, 400), 300 x 200 and side 1, the result
    // is (200, 200).
    const int side = alignment & 3;
    POINT at{side == 0 || side == 3 ? point.x : point.x - size.cx, point.y - size.cy};
    return workArea != nullptr ? keepInside(at, size, *workArea) : at;
}

std::optional<POINT> trailCursor(const RECT& panel, POINT cursor, POINT& last)
{
    const LONG width = rectWidth(panel);
    const LONG height = rectHeight(panel);
    // `last` is left alone on such small moves, so slow moves add up until one axis reaches 5.
    if (std::labs(cursor.x - last.x) < kTrailStep && std::labs(cursor.y - last.y) < kTrailStep)
        return std::nullopt;
    const POINT previous = last;
    last = cursor;
    // The calm zone reaches beyond the panel by its own size or 160, whichever is larger.
    const LONG mx = std::max<LONG>(width, kTrailMargin);
    const LONG my = std::max<LONG>(height, kTrailMargin);
    const RECT around{panel.left - mx, panel.top - my, panel.right + mx, panel.bottom + my};
    if (pointInRect(around, cursor))
        return std::nullopt;
    const double cx = panel.left + width / 2.0;
    const double cy = panel.top + height / 2.0;
    auto squared = [cx, cy](POINT p) { return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy); };
    // Moves only while the cursor gets farther from the centre than at the previous step.
    if (squared(cursor) <= squared(previous))
        return std::nullopt;
    POINT at{panel.left, panel.top};
    // Each axis moves on its own, leaving the margin between cursor and panel. Panel {0, 0, 200,
    // 100} with the cursor at x 600: 500 > 300, so x becomes 600 - 200 - 200 = 200.
    if (std::fabs(cursor.x - cx) > mx + width / 2)
        at.x = cursor.x < cx ? cursor.x + mx : cursor.x - width - mx;
    if (std::fabs(cursor.y - cy) > my + height / 2)
        at.y = cursor.y < cy ? cursor.y + my : cursor.y - height - my;
    if (at.x == panel.left && at.y == panel.top)
        return std::nullopt;
    return at;
}

bool beyondPanelReach(const RECT& panel, POINT cursor)
{
    const LONG width = rectWidth(panel);
    const LONG height = rectHeight(panel);
    const double cx = panel.left + width / 2.0;
    const double cy = panel.top + height / 2.0;
    // Per axis, not by straight distance: a 300-pixel-wide panel detaches when the cursor is more
    // than 500 from its centre horizontally.
    return std::fabs(cursor.x - cx) > width + kReach || std::fabs(cursor.y - cy) > height + kReach;
}

} // namespace VMK
