#pragma once
// The partition editor's cells and boundary lines on one screen, as pure functions.
//
// A cell is a RECT in virtual-screen pixels that includes all four edges; neighbouring cells
// share no pixel (one ends at x, the next starts at x + 1). A boundary line is a degenerate
// rectangle: vertical {x, top, x, bottom} or horizontal {left, y, right, y}.
#include <windows.h>

#include <set>
#include <tuple>

namespace VMK {

// Left, then right, then top, then bottom, ascending: "the first cell" means the first in this order.
struct CellOrder {
    bool operator()(const RECT& a, const RECT& b) const
    {
        return std::tie(a.left, a.right, a.top, a.bottom) < std::tie(b.left, b.right, b.top, b.bottom);
    }
};
using CellSet = std::set<RECT, CellOrder>;

// How many pixels away from something a point may lie and still count as on it.
struct EditTolerance {
    int x;
    int y;
};

// The nearer edges: how close to a cell edge a point must lie to hit it (strictly closer than
// the tolerance), and how close a click must be to the last one to count as the same place (at
// most the tolerance). The editor window's touch and gesture input widens them.
EditTolerance lineTolerance();
void setLineTolerance(EditTolerance tolerance);
EditTolerance samePlaceTolerance();
void setSamePlaceTolerance(EditTolerance tolerance);

bool isVerticalLine(const RECT& line);
bool isHorizontalLine(const RECT& line);
bool samePlace(POINT a, POINT b, EditTolerance tolerance);

// The first cell holding the point.
bool cellHolding(const CellSet& cells, POINT point, RECT& cell);
// The edge of `rect` that the point hits, as a line, tested left, right, top, bottom.
bool edgeHit(const RECT& rect, POINT point, EditTolerance tolerance, RECT& line);
// The first edge of any cell that the point hits.
bool edgeAt(const CellSet& cells, POINT point, EditTolerance tolerance, RECT& line);
// Shortens the line to the stretch between the nearest cell corners on either side of the
// point; false for a line that is neither vertical nor horizontal.
bool clipToCorners(const CellSet& cells, RECT& line, POINT point, EditTolerance tolerance);

} // namespace VMK
