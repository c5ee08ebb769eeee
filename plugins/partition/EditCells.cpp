/*
 * Implements the editor's cell geometry: two process-wide tolerance pairs held in atomics, hit
 * tests that scan the ordered cell set for a point or an edge, and the clipping of a boundary line
 * to the cell corners around a point. Each pair's x and y are loaded and stored separately, so a
 * reader racing a setter may get one old and one new value.
 */
#include "EditCells.h"

#include <atomic>
#include <cstdlib>

namespace VMK {

namespace {

struct SharedTolerance {
    std::atomic<int> x;
    std::atomic<int> y;

    EditTolerance get() const { return {x.load(), y.load()}; }
    void set(EditTolerance tolerance)
    {
        x.store(tolerance.x);
        y.store(tolerance.y);
    }
};

// With these starting values an edge is hit at most 1 pixel off, since edgeHit compares strictly,
// and a click counts as the same place up to 10 pixels off.
SharedTolerance g_lineTolerance{{2}, {2}};
SharedTolerance g_samePlaceTolerance{{10}, {10}};

bool within(int value, int low, int high)
{
    // Both ends count, matching cells that include all four edges.
    return low <= value && value <= high;
}

// Of the values, the largest below `point` and the smallest above it become the new ends; an
// end without such a value stays.
void clipEnds(const std::set<LONG>& values, int point, LONG& low, LONG& high)
{
    const auto above = values.upper_bound(point);
    if (above != values.end())
        high = *above;
    // A value equal to the point is skipped on both sides: values {0,100,200} at point 100 give
    // low 0 and high 200.
    const auto notBelow = values.lower_bound(point);
    if (notBelow != values.begin())
        low = *std::prev(notBelow);
}

} // namespace

EditTolerance lineTolerance()
{
    return g_lineTolerance.get();
}

void setLineTolerance(EditTolerance tolerance)
{
    g_lineTolerance.set(tolerance);
}

EditTolerance samePlaceTolerance()
{
    return g_samePlaceTolerance.get();
}

void setSamePlaceTolerance(EditTolerance tolerance)
{
    g_samePlaceTolerance.set(tolerance);
}

bool isVerticalLine(const RECT& line)
{
    return line.left == line.right;
}

bool isHorizontalLine(const RECT& line)
{
    return line.top == line.bottom;
}

bool samePlace(POINT a, POINT b, EditTolerance tolerance)
{
    return std::abs(a.x - b.x) <= tolerance.x && std::abs(a.y - b.y) <= tolerance.y;
}

bool cellHolding(const CellSet& cells, POINT point, RECT& cell)
{
    for (const RECT& candidate : cells) {
        // The first match in CellOrder wins.
        if (within(point.x, candidate.left, candidate.right) && within(point.y, candidate.top, candidate.bottom)) {
            cell = candidate;
            return true;
        }
    }
    return false;
}

bool edgeHit(const RECT& rect, POINT point, EditTolerance tolerance, RECT& line)
{
    const auto closeTo = [](int value, int edge, int reach) { return edge - reach < value && value < edge + reach; };
    // Left and right edges are tried first, and only within the rect's vertical span.
    if (within(point.y, rect.top, rect.bottom)) {
        for (LONG x : {rect.left, rect.right}) {
            if (closeTo(point.x, x, tolerance.x)) {
                line = {x, rect.top, x, rect.bottom};
                return true;
            }
        }
    }
    if (within(point.x, rect.left, rect.right)) {
        for (LONG y : {rect.top, rect.bottom}) {
            if (closeTo(point.y, y, tolerance.y)) {
                line = {rect.left, y, rect.right, y};
                return true;
            }
        }
    }
    return false;
}

bool edgeAt(const CellSet& cells, POINT point, EditTolerance tolerance, RECT& line)
{
    for (const RECT& cell : cells) {
        if (edgeHit(cell, point, tolerance, line))
            return true;
    }
    return false;
}

bool clipToCorners(const CellSet& cells, RECT& line, POINT point, EditTolerance tolerance)
{
    std::set<LONG> corners;
    // A one-point line {x,y,x,y} is taken as vertical.
    if (isVerticalLine(line)) {
        for (const RECT& cell : cells) {
            // A cell counts when either of its vertical edges lies within tolerance of the line's
            // x; its top and bottom become candidate ends.
            if (std::abs(line.left - cell.left) <= tolerance.x || std::abs(line.left - cell.right) <= tolerance.x)
                corners.insert({cell.top, cell.bottom});
        }
        // Example: line x=100 from 0 to 600, cells with an edge at x 100 spanning 0-299 and
        // 300-600, point y=350: corners {0,299,300,600}, so the line becomes 300 to 600.
        clipEnds(corners, point.y, line.top, line.bottom);
        return true;
    }
    if (isHorizontalLine(line)) {
        for (const RECT& cell : cells) {
            if (std::abs(line.top - cell.top) <= tolerance.y || std::abs(line.top - cell.bottom) <= tolerance.y)
                corners.insert({cell.left, cell.right});
        }
        clipEnds(corners, point.x, line.left, line.right);
        return true;
    }
    return false;
}

} // namespace VMK
