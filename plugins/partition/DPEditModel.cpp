/*
 * Keeps the zone editor's cells per screen and carries out its edits under one lock. load fills
 * m_committed from the partition's custom zones in pixels of each work area, and the edits change
 * only m_working. commit copies a screen's working cells to m_committed and stores them as the
 * CustomGrids value, and revertAll copies them back. Cells made here end one pixel before their
 * neighbour begins, and a line is the two-pixel rectangle across that step. Clicks, hovers and
 * drags move through the idle, new-line and selected-line modes, using m_selection, m_locked and
 * the drag sides, with one undo history shared by all screens.
 */
#include "DPEditModel.h"

#include "CustomGrids.h"
#include "IDPEditChrome.h"
#include "IDesktopPartition.h"
#include "MonitorGeometry.h"
#include "ZoneGeometry.h"

#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDisplay.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <utility>

namespace VMK {

namespace {

// The partition's feature flags that switch the editor's clicks off.
constexpr unsigned kOnlyFirstZone = 0x40;
constexpr unsigned kNoEditorClicks = 0x1000;
// How near the selected line the pointer may hover without reselecting.
constexpr int kSelectionReach = 10;
// A drag smaller than this moves nothing.
constexpr int kLeastMove = 1;
// A cell lower than twice the smallest size is cut in its middle.
constexpr int kSplitInMiddleBelow = 2 * DPEditModel::kSmallestCell;
// The smallest size of a side without cells: no limit before the work area's.
constexpr int kOpenSide = 100000;

// Right and bottom lie below left and top, so this rectangle spans no pixel.
constexpr RECT kNoSelection{0, 0, -1, -1};

// What load gathers per screen before it takes the lock. When hasWorkArea is false, workArea is
// unused and cells stay empty.
struct LoadedScreen {
    int screen;
    bool hasWorkArea;
    RECT workArea;
    std::vector<RECT> cells;
};

// The edges of a cell along a line: left and right for a horizontal line, top and bottom for a
// vertical one.
struct Stretch {
    // Member pointers into RECT, so one routine reads left and right, or top and bottom, as the
    // caller picks.
    LONG RECT::*start;
    LONG RECT::*end;
};

// The cells' stretches along the line, in order, when they follow each other without gap or
// overlap; empty otherwise.
std::vector<std::pair<LONG, LONG>> contiguousStretch(const std::vector<RECT>& cells, Stretch along)
{
    std::vector<std::pair<LONG, LONG>> spans;
    for (const RECT& cell : cells)
        spans.emplace_back(cell.*along.start, cell.*along.end);
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) {
        // Spans (0,99) and (100,199) follow each other. (0,99) and (101,199) leave a gap and
        // (0,99) and (99,199) overlap, and either of those gives the empty result.
        if (spans[i].first != spans[i - 1].second + 1)
            return {};
    }
    return spans;
}

// True only when both sides are contiguous and start and end together, as (0,99),(100,199) does
// against (0,199).
bool coverSameStretch(const std::vector<RECT>& low, const std::vector<RECT>& high, Stretch along)
{
    const auto lows = contiguousStretch(low, along);
    const auto highs = contiguousStretch(high, along);
    return !lows.empty() && !highs.empty() && lows.front().first == highs.front().first &&
           lows.back().second == highs.back().second;
}

Stretch alongLine(bool vertical)
{
    // A vertical line runs from top to bottom, so the cells beside it are compared by their top
    // and bottom.
    return vertical ? Stretch{&RECT::top, &RECT::bottom} : Stretch{&RECT::left, &RECT::right};
}

bool leaves(const RECT& cell, const RECT& area)
{
    // True when any edge of the cell lies outside the area.
    return cell.left < area.left || cell.top < area.top || cell.right > area.right || cell.bottom > area.bottom;
}

} // namespace

DPEditModel::DPEditModel(IDisplay* displays, IDesktopPartition* partition, IStorage* storage)
    : m_displays(displays), m_partition(partition), m_keys(storage, displays)
{
}

HCURSOR DPEditModel::cursorFor(int mode)
{
    // A selected horizontal line is dragged up or down, hence the north-south size cursor; every
    // other mode shows the cross.
    if (mode == kHorizontalSelected)
        return LoadCursorW(nullptr, IDC_SIZENS);
    if (mode == kVerticalSelected)
        return LoadCursorW(nullptr, IDC_SIZEWE);
    return LoadCursorW(nullptr, IDC_CROSS);
}

bool DPEditModel::systemWorkArea(int screen, RECT& workArea)
{
    return WorkAreaByNumber(screen, workArea);
}

void DPEditModel::load()
{
    // The plug-ins are asked before the lock is taken: they hold locks of their own.
    std::vector<LoadedScreen> loaded;
    std::list<DisplayInfo> screens;
    if (m_displays != nullptr)
        m_displays->getScreenInfos(screens);
    for (const DisplayInfo& record : screens) {
        // m_displays is not null here, since screens stays empty when it is.
        LoadedScreen screen{m_displays->getScreenIndex(static_cast<DWORD>(record.displayId)), false, {}, {}};
        if (!serves(screen.screen))
            continue;
        screen.hasWorkArea = systemWorkArea(screen.screen, screen.workArea);
        ZoneList zones;
        // Zones are taken only when the work area is known, as they are fractions of it; a screen
        // without one still gets an entry with no cells.
        if (m_partition != nullptr && screen.hasWorkArea && m_partition->getCustomZones(screen.screen, zones)) {
            for (const ZoneRect& zone : zones)
                screen.cells.push_back(fractionToPixels(zone, screen.workArea));
        }
        loaded.push_back(screen);
    }

    MapLock::Guard guard(m_lock);
    m_committed.clear();
    m_working.clear();
    m_workAreas.clear();
    m_undoCounts.clear();
    for (const LoadedScreen& screen : loaded) {
        m_undoCounts[screen.screen] = 0;
        if (screen.hasWorkArea)
            m_workAreas[screen.screen] = screen.workArea;
        m_committed[screen.screen] = CellSet(screen.cells.begin(), screen.cells.end());
        // Working starts as a copy of committed, so revertAll right after a load changes nothing.
        m_working[screen.screen] = m_committed[screen.screen];
    }
    m_mode = kIdle;
    m_selection = kNoSelection;
    m_lastClick = {0x7FFF, 0x7FFF};
}

void DPEditModel::setChrome(IDPEditChrome* chrome)
{
    MapLock::Guard guard(m_lock);
    m_chrome = chrome;
}

bool DPEditModel::cellAt(int screen, POINT point, RECT& cell)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    return cellHolding(m_working[screen], point, cell);
}

bool DPEditModel::addCell(int screen, const RECT& cell)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    addCellLocked(screen, cell);
    return true;
}

void DPEditModel::addCellLocked(int screen, const RECT& cell)
{
    m_working[screen].insert(cell);
    // Width is tested first, so a cell that is both narrow and low reports kTooNarrow. m_tooSmall
    // stays set until the next click resets it.
    if (cell.right - cell.left < kSmallestCell)
        m_tooSmall = kTooNarrow;
    else if (cell.bottom - cell.top < kSmallestCell)
        m_tooSmall = kTooLow;
}

bool DPEditModel::removeCell(int screen, const RECT& cell)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    // Only a cell equal to an existing one is removed; false when none matched.
    return m_working[screen].erase(cell) != 0;
}

bool DPEditModel::setCells(int screen, const std::vector<RECT>& cells)
{
    if (!serves(screen))
        return false;
    // The cells come in pixels of the work area the system gives now; a reference rectangle
    // kept from an older display mode would misplace them when they are written.
    RECT workArea{};
    const bool hasWorkArea = systemWorkArea(screen, workArea);
    MapLock::Guard guard(m_lock);
    m_working[screen] = CellSet(cells.begin(), cells.end());
    if (hasWorkArea)
        m_workAreas[screen] = workArea;
    // A screen that came after the load is edited and saved like the others.
    m_undoCounts.emplace(screen, 0);
    // emplace keeps an existing undo count and committed set. A new screen gets an empty committed
    // set, so revertAll empties it.
    m_committed.emplace(screen, CellSet());
    return true;
}

bool DPEditModel::getCells(int screen, std::vector<RECT>& cells)
{
    cells.clear();
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    const auto found = m_working.find(screen);
    // A screen with no working set gives true and no cells.
    if (found != m_working.end())
        cells.assign(found->second.begin(), found->second.end());
    return true;
}

bool DPEditModel::pushUndo(int screen)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    pushUndoLocked(screen);
    return true;
}

void DPEditModel::pushUndoLocked(int screen)
{
    // The cells before the change are saved whole. undo pops entries newest first, whatever screen
    // they belong to.
    m_history.push_back({screen, m_working[screen]});
    ++m_undoCounts[screen];
}

void DPEditModel::clearUndo()
{
    MapLock::Guard guard(m_lock);
    for (auto& entry : m_undoCounts)
        entry.second = 0;
    m_history.clear();
}

bool DPEditModel::lineAt(int screen, POINT point, RECT& line)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    return edgeAt(m_working[screen], point, lineTolerance(), line);
}

bool DPEditModel::clipLine(int screen, RECT& line, POINT point)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    return clipToCorners(m_working[screen], line, point, lineTolerance());
}

bool DPEditModel::workAreaLocked(int screen, RECT& workArea) const
{
    const auto found = m_workAreas.find(screen);
    if (found == m_workAreas.end())
        return false;
    workArea = found->second;
    return true;
}

void DPEditModel::selectLocked(const RECT& line)
{
    m_selection = line;
    // The mode follows the line's orientation. m_dragPrepared is cleared so the next drag collects
    // the cells around this line rather than the previous one.
    m_mode = isVerticalLine(line) ? kVerticalSelected : kHorizontalSelected;
    m_dragPrepared = false;
}

void DPEditModel::showCursorLocked()
{
    SetCursor(cursorFor(m_mode));
}

void DPEditModel::unlockSelection()
{
    MapLock::Guard guard(m_lock);
    m_locked = false;
}

void DPEditModel::setIdle()
{
    MapLock::Guard guard(m_lock);
    m_mode = kIdle;
    showCursorLocked();
}

int DPEditModel::click(int screen, POINT point)
{
    if (!serves(screen))
        return -1;
    // The plug-in is asked before the lock is taken: it holds locks of its own.
    const bool switchedOff = m_partition != nullptr && ((m_partition->getFeatureFlags(screen) & kOnlyFirstZone) != 0 ||
                                                        (m_partition->getFeatureFlags(0) & kNoEditorClicks) != 0);
    MapLock::Guard guard(m_lock);
    // The warning from the previous edit is cleared even when the clicks are switched off.
    m_tooSmall = kFine;
    if (switchedOff)
        return -1;
    m_locked = false;
    // A click counts as repeated when it lands within samePlaceTolerance of the click that made
    // the current new line.
    const bool again = samePlace(point, m_lastClick, samePlaceTolerance());
    // Repeated clicks cycle one cell: the first cuts it with a horizontal line, the second turns
    // that cut vertical and the third removes it. On failure the mode returned is unchanged.
    if (m_mode == kNewHorizontal && again)
        return turnVerticalLocked(screen) ? m_mode : kNewHorizontal;
    if (m_mode == kNewVertical && again)
        return deleteLineLocked(screen) ? m_mode : kNewVertical;
    // With a line selected, a click does not cut. It reselects the line under the pointer and
    // locks it, so hover keeps it and drag and zoom refuse to move it until unlockSelection. Off
    // any line, the mode ends idle.
    if (m_mode == kHorizontalSelected || m_mode == kVerticalSelected) {
        m_mode = kIdle;
        RECT line{};
        if (edgeAt(m_working[screen], point, lineTolerance(), line) &&
            clipToCorners(m_working[screen], line, point, lineTolerance())) {
            selectLocked(line);
            m_locked = true;
        }
        showCursorLocked();
        return m_mode;
    }
    // Only clicks that go on to create a line update m_lastClick, so a reselecting click never
    // counts as the first of a repeat.
    m_lastClick = point;
    createLineLocked(screen, point);
    return m_mode;
}

void DPEditModel::createLineLocked(int screen, POINT point)
{
    RECT cell{};
    // A click outside every cell changes no cells and leaves the mode as it was.
    if (!cellHolding(m_working[screen], point, cell))
        return;
    LONG y = point.y;
    // In a cell from 0 to 499, a click at 300 cuts at 300. A click nearer than kSmallestCell to
    // the top or bottom moves the cut to kSmallestCell from that edge. A cell lower than twice
    // kSmallestCell is cut at (top + bottom) / 2.
    if (cell.bottom - cell.top < kSplitInMiddleBelow)
        y = (cell.top + cell.bottom) / 2;
    else if (std::abs(point.y - cell.top) < kSmallestCell)
        y = cell.top + kSmallestCell;
    else if (std::abs(point.y - cell.bottom) < kSmallestCell)
        y = cell.bottom - kSmallestCell;
    pushUndoLocked(screen);
    m_working[screen].erase(cell);
    // The upper cell ends at y and the lower one starts at y + 1; the selection is the two rows y
    // and y + 1 across the cell's width.
    addCellLocked(screen, {cell.left, cell.top, cell.right, y});
    addCellLocked(screen, {cell.left, y + 1, cell.right, cell.bottom});
    m_selection = {cell.left, y, cell.right, y + 1};
    m_mode = kNewHorizontal;
}

bool DPEditModel::turnVerticalLocked(int screen)
{
    // Take a cell from 0,0 to 199,99 cut at y 40. Above is 0,0 to 199,40 and below is 0,41 to
    // 199,99, found at y + 2 = 42. They are replaced by 0,0 to 99,99 and 100,0 to 199,99, with the
    // selection from 99 to 100 over the full height.
    const LONG middle = (m_selection.left + m_selection.right) / 2;
    const LONG y = m_selection.top;
    RECT above{};
    RECT below{};
    if (!cellHolding(m_working[screen], {middle, y - 1}, above) ||
        !cellHolding(m_working[screen], {middle, y + 2}, below))
        return false;
    pushUndoLocked(screen);
    m_working[screen].erase(above);
    m_working[screen].erase(below);
    addCellLocked(screen, {above.left, above.top, middle, below.bottom});
    addCellLocked(screen, {middle + 1, above.top, above.right, below.bottom});
    m_selection = {middle, above.top, middle + 1, below.bottom};
    m_mode = kNewVertical;
    return true;
}

bool DPEditModel::deleteLineLocked(int screen)
{
    // Continuing that example, x is 99 and the row is 49. The cells holding 99,49 and 100,49 are
    // joined back into 0,0 to 199,99, and nothing stays selected.
    const LONG x = m_selection.left;
    const LONG middle = (m_selection.top + m_selection.bottom) / 2;
    RECT left{};
    RECT right{};
    if (!cellHolding(m_working[screen], {x, middle}, left) || !cellHolding(m_working[screen], {x + 1, middle}, right))
        return false;
    pushUndoLocked(screen);
    m_working[screen].erase(left);
    m_working[screen].erase(right);
    addCellLocked(screen, {left.left, left.top, right.right, right.bottom});
    m_mode = kIdle;
    m_selection = kNoSelection;
    return true;
}

bool DPEditModel::hover(int screen, POINT point)
{
    if (!serves(screen))
        return false;
    // The chrome pointer is copied under the lock, moveToScreen is called with the lock released,
    // and the lock is then taken again.
    IDPEditChrome* chrome = nullptr;
    {
        MapLock::Guard guard(m_lock);
        chrome = m_chrome;
    }
    if (chrome != nullptr)
        chrome->moveToScreen(screen);

    MapLock::Guard guard(m_lock);
    const int entryMode = m_mode;
    // Nothing changes while the pointer stays by the click that made a new line, so a click there
    // can still turn or remove it. The same holds within kSelectionReach pixels of the selected
    // line, so small drifts keep the selection.
    if (((m_mode == kNewHorizontal || m_mode == kNewVertical) && samePlace(point, m_lastClick, samePlaceTolerance())) ||
        (m_mode == kHorizontalSelected && std::abs(point.y - m_selection.top) <= kSelectionReach) ||
        (m_mode == kVerticalSelected && std::abs(point.x - m_selection.left) <= kSelectionReach))
        return false;
    // An unlocked selection drops to idle and is picked anew from what lies under the pointer.
    if (!m_locked)
        m_mode = kIdle;
    RECT line{};
    if (edgeAt(m_working[screen], point, lineTolerance(), line)) {
        // A locked selection stays even over another line; otherwise the line found becomes an
        // unlocked selection.
        const bool keep = (m_mode == kHorizontalSelected || m_mode == kVerticalSelected) && m_locked;
        if (!keep && clipToCorners(m_working[screen], line, point, lineTolerance())) {
            selectLocked(line);
            m_locked = false;
            showCursorLocked();
        }
    } else {
        showCursorLocked();
    }
    // True only when the mode differs from the one on entry, for instance from idle to a selected
    // line.
    return m_mode != entryMode;
}

// Sorts the cells touching the selected line into those ending at it (m_lowSide: left of a
// vertical line, above a horizontal one) and those starting at it (m_highSide). It then derives
// how far the line may travel.
void DPEditModel::prepareDragLocked(int screen)
{
    m_lowSide.clear();
    m_highSide.clear();
    const bool vertical = m_mode == kVerticalSelected;
    // kOpenSide stands in for a side with no cells and puts that limit far from the line, so only
    // the work-area test in moveLineLocked stops the move.
    int lowSize = kOpenSide;
    int highSize = kOpenSide;
    RECT hit{};
    for (const RECT& cell : m_working[screen]) {
        const LONG middleX = (cell.left + cell.right) / 2;
        const LONG middleY = (cell.top + cell.bottom) / 2;
        // Each cell is tested at the middle of its edge facing the line, and a cell goes to one
        // side at most.
        const POINT lowEnd = vertical ? POINT{cell.right, middleY} : POINT{middleX, cell.bottom};
        const POINT highEnd = vertical ? POINT{cell.left, middleY} : POINT{middleX, cell.top};
        const int size = vertical ? cell.right - cell.left : cell.bottom - cell.top;
        if (edgeHit(m_selection, lowEnd, lineTolerance(), hit)) {
            m_lowSide.push_back(cell);
            lowSize = std::min(lowSize, size);
        } else if (edgeHit(m_selection, highEnd, lineTolerance(), hit)) {
            m_highSide.push_back(cell);
            highSize = std::min(highSize, size);
        }
    }
    const int at = vertical ? m_selection.left : m_selection.top;
    if (vertical) {
        // The narrowest cell on each side keeps kSmallestCell. A vertical line at 299 whose
        // narrowest left cell runs from 0 to 299 (size 299) may go no lower than 299 - 299 +
        // kSmallestCell = kSmallestCell.
        m_dragMinimum = at - lowSize + kSmallestCell;
        m_dragMaximum = at + highSize - kSmallestCell;
    } else {
        // When a side's lowest cell has no height (size 0 or less), that side's limit is the
        // line's own row.
        m_dragMinimum = lowSize > 0 ? at - lowSize + kSmallestCell : at;
        m_dragMaximum = highSize > 0 ? at + highSize - kSmallestCell : at;
    }
    m_dragPrepared = true;
}

bool DPEditModel::selectLine(int screen, const RECT& line)
{
    // Refuses a rectangle that is neither a vertical nor a horizontal line. A line chosen this way
    // is never locked.
    if (!serves(screen) || (!isVerticalLine(line) && !isHorizontalLine(line)))
        return false;
    MapLock::Guard guard(m_lock);
    selectLocked(line);
    m_locked = false;
    return true;
}

bool DPEditModel::drag(int screen, POINT point)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    return dragLocked(screen, point);
}

bool DPEditModel::dragLocked(int screen, POINT point)
{
    // Only an unlocked, selected line moves.
    if (m_locked || (m_mode != kHorizontalSelected && m_mode != kVerticalSelected))
        return false;
    // The first drag step after a selection saves the cells once, so the whole drag is undone in
    // one step.
    if (!m_dragPrepared) {
        pushUndoLocked(screen);
        prepareDragLocked(screen);
    }
    if (!sidesFollowLineLocked(screen))
        return false;
    const bool vertical = m_mode == kVerticalSelected;
    const int to = vertical ? point.x : point.y;
    const int from = vertical ? m_selection.left : m_selection.top;
    // A target outside the limits or within kLeastMove of the line is ignored. From 99, a drag to
    // 100 does nothing and a drag to 101 moves the line by 2.
    if (to < m_dragMinimum || to > m_dragMaximum || std::abs(to - from) <= kLeastMove)
        return false;
    moveLineLocked(screen, to - from);
    // The selection follows, so the next step measures from the new place. The sides are not
    // collected again, because moveLineLocked has updated their rectangles.
    if (vertical)
        m_selection.left = m_selection.right = to;
    else
        m_selection.top = m_selection.bottom = to;
    return true;
}

bool DPEditModel::sidesFollowLineLocked(int screen) const
{
    // A line shortened at a junction has a neighbour that reaches past its end (or none at
    // all on one side): moving it would push that cell over the next one or uncover part of
    // the work area. Only a line on the border may have cells on one side only.
    if (m_lowSide.empty() || m_highSide.empty())
        return onBorderLocked(screen, m_selection);
    return coverSameStretch(m_lowSide, m_highSide, alongLine(m_mode == kVerticalSelected));
}

void DPEditModel::moveLineLocked(int screen, int distance)
{
    CellSet& cells = m_working[screen];
    RECT area{};
    const bool hasArea = workAreaLocked(screen, area);
    const bool vertical = m_mode == kVerticalSelected;
    const auto move = [&](std::vector<RECT>& side, LONG RECT::*edge) {
        for (RECT& cell : side) {
            const auto found = cells.find(cell);
            // A cell no longer in the set is skipped.
            if (found == cells.end())
                continue;
            RECT moved = cell;
            moved.*edge += distance;
            // A moved cell that would cross the work area stays where it was, while the rest of
            // its side moves.
            if (hasArea && leaves(moved, area))
                continue;
            cells.erase(found);
            cells.insert(moved);
            // The side's copy is updated so the next drag step finds the cell in the set.
            cell = moved;
        }
    };
    // The low side moves its right or bottom edge and the high side its left or top, each by
    // distance; a negative distance moves left or up.
    move(m_lowSide, vertical ? &RECT::right : &RECT::bottom);
    move(m_highSide, vertical ? &RECT::left : &RECT::top);
}

// Pulls the edges of the cell under the pointer outward by dx and dy, or inward when negative.
// Each edge is pulled as a drag of its own line, so dragLocked's limits and side checks hold for
// every edge.
bool DPEditModel::zoom(int screen, POINT point, int dx, int dy)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    RECT cell{};
    // Refuses while the selection is locked, when there is no change, or when the point lies
    // outside every cell.
    if (m_locked || (dx == 0 && dy == 0) || !cellHolding(m_working[screen], point, cell))
        return false;
    const POINT centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    // Each edge's drag is prepared before it moves, so the zoom makes no undo entry.
    const auto pull = [&](const RECT& edge, POINT to) {
        if (onBorderLocked(screen, edge))
            return;
        selectLocked(edge);
        prepareDragLocked(screen);
        dragLocked(screen, to);
    };
    // Left then right, then top then bottom, always measured from the rectangle taken before any
    // edge moved.
    if (dx != 0) {
        pull({cell.left, cell.top, cell.left, cell.bottom}, {cell.left - dx, centre.y});
        pull({cell.right, cell.top, cell.right, cell.bottom}, {cell.right + dx, centre.y});
    }
    if (dy != 0) {
        pull({cell.left, cell.top, cell.right, cell.top}, {centre.x, cell.top - dy});
        pull({cell.left, cell.bottom, cell.right, cell.bottom}, {centre.x, cell.bottom + dy});
    }
    // Returns true whenever the cell was found, even if no edge could move.
    m_mode = kIdle;
    m_dragPrepared = false;
    return true;
}

bool DPEditModel::removeSelectedLine(int screen)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    bool merged = false;
    if (m_mode == kHorizontalSelected || m_mode == kVerticalSelected) {
        // The sides are collected here when no drag has done it since the selection.
        if (!m_dragPrepared)
            prepareDragLocked(screen);
        // No undo entry is pushed here.
        merged = mergeAcrossLineLocked(screen);
    }
    m_mode = kIdle;
    return merged;
}

bool DPEditModel::mergeAcrossLineLocked(int screen)
{
    // Across a horizontal line the merged cells run between left and right values, taking
    // their top from the cell above and their bottom from the cell below; across a vertical
    // line between top and bottom values, from the left and right neighbours.
    const bool vertical = m_mode == kVerticalSelected;
    const Stretch along = alongLine(vertical);
    // Both sides must cover the same stretch of the line, each without gap or overlap: a line
    // on the work area's border has no cell on one side, and a line shortened at a junction
    // has neighbours reaching past it on one side. Merging them would make cells that reach
    // across the virtual screen or leave part of the work area uncovered.
    if (!coverSameStretch(m_lowSide, m_highSide, along))
        return false;
    // Every start and end of the cells on both sides, in ascending order.
    std::set<LONG> cuts;
    for (const std::vector<RECT>* side : {&m_lowSide, &m_highSide}) {
        for (const RECT& cell : *side)
            cuts.insert({cell.*along.start, cell.*along.end});
    }
    // coverSameStretch has ensured both sides cover every value from the first cut to the last, so
    // find_if always finds a cell here.
    const auto spanning = [&](const std::vector<RECT>& side, LONG at) {
        return *std::find_if(side.begin(), side.end(), [&](const RECT& cell) {
            return cell.*along.start <= at && at <= cell.*along.end;
        });
    };
    std::vector<RECT> merged;
    // Cuts are read in pairs, start then end. Left cells spanning 0 to 99 and 100 to 199 over
    // right cells spanning 0 to 49 and 50 to 199 give cuts 0, 49, 50, 99, 100, 199. The merged
    // stretches are then 0 to 49, 50 to 99 and 100 to 199.
    for (auto cut = cuts.begin(); cut != cuts.end() && std::next(cut) != cuts.end(); std::advance(cut, 2)) {
        const LONG a = *cut;
        const LONG b = *std::next(cut);
        const RECT low = spanning(m_lowSide, a);
        const RECT high = spanning(m_highSide, a);
        merged.push_back(vertical ? RECT{low.left, a, high.right, b} : RECT{a, low.top, b, high.bottom});
    }
    // Both sides' cells are removed before the merged ones go in, so a merged cell equal to a
    // removed one is kept.
    for (const std::vector<RECT>* side : {&m_lowSide, &m_highSide}) {
        for (const RECT& cell : *side)
            m_working[screen].erase(cell);
    }
    for (const RECT& cell : merged)
        addCellLocked(screen, cell);
    // Past the check above each side has a cell, so there are at least two cuts and this is true.
    return !merged.empty();
}

bool DPEditModel::eraseAll(int screen)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    RECT area{};
    // Without a known work area, nothing is erased and no undo entry is made.
    if (!workAreaLocked(screen, area))
        return false;
    pushUndoLocked(screen);
    // The screen becomes one cell covering the whole work area.
    m_working[screen] = CellSet{area};
    return true;
}

bool DPEditModel::undo()
{
    MapLock::Guard guard(m_lock);
    if (m_history.empty())
        return false;
    // The newest entry's cells are moved out before pop_back, and that screen's count drops by
    // one.
    UndoEntry& newest = m_history.back();
    m_working[newest.screen] = std::move(newest.cells);
    --m_undoCounts[newest.screen];
    m_history.pop_back();
    return true;
}

void DPEditModel::revertAll()
{
    MapLock::Guard guard(m_lock);
    m_mode = kIdle;
    // Only the working cells return; the undo history and counts are left alone, and the mode ends
    // idle.
    for (auto& [screen, cells] : m_working)
        cells = m_committed[screen];
}

bool DPEditModel::commit(int screen)
{
    if (!serves(screen))
        return false;
    RECT reference{};
    std::vector<RECT> cells;
    {
        MapLock::Guard guard(m_lock);
        m_mode = kIdle;
        // Committed in memory before the registry is touched, so these cells stay the ones
        // revertAll returns to even when the write below fails or is skipped.
        m_committed[screen] = m_working[screen];
        // reference stays all zero when the screen has no known work area.
        workAreaLocked(screen, reference);
        cells.assign(m_committed[screen].begin(), m_committed[screen].end());
    }
    // The lock is already released before the display and registry calls.
    if (m_displays == nullptr || m_displays->getScreenId(screen) == 0)
        return false;
    const std::wstring key = m_keys.customGridsKeyPath(screen) + kCustomGridFolder;
    HKEY opened = nullptr;
    // An existing key is opened for writing; only when that fails is it created, or opened, with
    // full access.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr) !=
            ERROR_SUCCESS) {
        DebugPrint(L"DPEditModel: the key %ls cannot be opened or created\n", key.c_str());
        return false;
    }
    // The cells go out in the work area's pixels, with the work area as their reference.
    const std::vector<uint8_t> value = customGridsValue(reference, cells);
    const LONG written = RegSetValueExW(opened, kCustomGridsValue, 0, REG_BINARY, value.data(),
                                        static_cast<DWORD>(value.size()));
    RegCloseKey(opened);
    if (written != ERROR_SUCCESS)
        DebugPrint(L"DPEditModel: %ls under %ls was not written (error %ld)\n", kCustomGridsValue, key.c_str(), written);
    return written == ERROR_SUCCESS;
}

void DPEditModel::beginEdit()
{
    MapLock::Guard guard(m_lock);
    m_editing = true;
    // The cursor replaced here is kept for endEdit to put back.
    m_savedCursor = SetCursor(cursorFor(kIdle));
}

void DPEditModel::endEdit()
{
    IDPEditChrome* chrome = nullptr;
    {
        MapLock::Guard guard(m_lock);
        m_editing = false;
        // Leaving the editor ends every undo: the counts go to 0 and the history is cleared.
        for (auto& entry : m_undoCounts)
            entry.second = 0;
        m_history.clear();
        SetCursor(m_savedCursor);
        chrome = m_chrome;
    }
    // The chrome is hidden after the lock is released.
    if (chrome != nullptr) {
        chrome->hideToolbar();
        chrome->hideTip();
    }
}

bool DPEditModel::onBorder(int screen, const RECT& line)
{
    if (!serves(screen))
        return false;
    MapLock::Guard guard(m_lock);
    return onBorderLocked(screen, line);
}

bool DPEditModel::onBorderLocked(int screen, const RECT& line) const
{
    RECT area{};
    if (!workAreaLocked(screen, area))
        return false;
    // A line at or beyond either side of the work area counts as on its border; without a known
    // work area the answer is false.
    if (isVerticalLine(line))
        return line.left <= area.left || line.left >= area.right;
    if (isHorizontalLine(line))
        return line.top <= area.top || line.top >= area.bottom;
    return false;
}

DPEditSnapshot DPEditModel::snapshot()
{
    DPEditSnapshot snapshot;
    MapLock::Guard guard(m_lock);
    // The screens listed are those with an undo count, which load and setCells create; each gets
    // its working cells, or none.
    for (const auto& entry : m_undoCounts) {
        const CellSet& cells = m_working[entry.first];
        snapshot.add(entry.first, DPEditSnapshot::Cells(cells.begin(), cells.end()));
    }
    return snapshot;
}

int DPEditModel::mode()
{
    MapLock::Guard guard(m_lock);
    return m_mode;
}

RECT DPEditModel::selection()
{
    MapLock::Guard guard(m_lock);
    return m_selection;
}

int DPEditModel::tooSmall()
{
    MapLock::Guard guard(m_lock);
    return m_tooSmall;
}

bool DPEditModel::editing()
{
    MapLock::Guard guard(m_lock);
    return m_editing;
}

int DPEditModel::undoCount(int screen)
{
    MapLock::Guard guard(m_lock);
    const auto found = m_undoCounts.find(screen);
    // -1 marks a screen the model keeps no count for, apart from one with nothing to undo.
    return found != m_undoCounts.end() ? found->second : -1;
}

} // namespace VMK
