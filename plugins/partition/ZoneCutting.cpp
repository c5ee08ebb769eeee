/*
 * Cuts one rectangle out of a zone and folds thin leftover strips into their neighbours.
 * SubtractRect grows the cut to test whether it covers the zone and intersects the two. It pulls
 * the overlap's edges onto nearby zone edges, then picks the pieces to keep by how many zone
 * corners that snapped cut holds. MergeSlivers separates slivers from the other rectangles. For
 * each sliver it probes a short line just beyond one side and stretches every remaining rectangle
 * holding that line over the sliver.
 */
#include "ZoneCutting.h"

#include "ZoneGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace VMK {
namespace {

// A cut reaching this close to a zone's edge takes the edge with it.
constexpr LONG kEdgeSnap = 10;
// A cut this close around a zone covers it.
constexpr LONG kCoverMargin = 5;
// An overlap thinner than this leaves the zone whole.
constexpr LONG kThinnestCut = 3;
// A rectangle narrower or lower than this is a sliver that MergeSlivers drops.
constexpr LONG kSliver = 100;
// How far beside a sliver its neighbours are looked for, and how far the work area's edge may be.
constexpr LONG kProbeOffset = 3;
constexpr LONG kBorderMargin = 5;

void appendPiece(std::vector<RECT>& pieces, LONG left, LONG top, LONG right, LONG bottom)
{
    // A cut reaching the zone's right or bottom edge without covering a corner leaves nothing
    // on that side; the inverted rectangle it computes is no zone.
    if (left > right || top > bottom)
        return;
    pieces.push_back(RECT{left, top, right, bottom});
}

// All four corners of the probe lie in the rectangle, edges included.
bool holdsCorners(const RECT& rect, const RECT& probe)
{
    // The probes built below have equal top and bottom (or left and right), so this asks whether a
    // short segment lies wholly in the rectangle.
    return pointInRect(rect, POINT{probe.left, probe.top}) && pointInRect(rect, POINT{probe.right, probe.top}) &&
           pointInRect(rect, POINT{probe.left, probe.bottom}) && pointInRect(rect, POINT{probe.right, probe.bottom});
}

} // namespace

bool SubtractRect(const RECT& cut, const RECT& zone, std::vector<RECT>& pieces)
{
    // The margin lets a cut that misses the zone's edges by a few pixels still cover it: cut
    // {0,0,500,500} grows to {-5,-5,505,505}, which holds zone {3,3,503,504}.
    const RECT grown{cut.left - kCoverMargin, cut.top - kCoverMargin, cut.right + kCoverMargin,
                     cut.bottom + kCoverMargin};
    if (rectInsideRect(zone, grown))
        return false;
    // The intersection of cut and zone. When they are disjoint its width or height is negative, so
    // the thinness test below keeps the zone whole.
    const RECT overlap{std::max(cut.left, zone.left), std::max(cut.top, zone.top), std::min(cut.right, zone.right),
                       std::min(cut.bottom, zone.bottom)};
    if (overlap.right - overlap.left < kThinnestCut || overlap.bottom - overlap.top < kThinnestCut) {
        pieces.push_back(zone);
        return true;
    }
    const LONG L = zone.left;
    const LONG T = zone.top;
    const LONG R = zone.right;
    const LONG B = zone.bottom;
    // Each overlap edge within 10 pixels of the zone's edge takes that edge: in zone
    // {0,0,1000,800} an overlap left of 6 gives x1 = 0.
    const LONG x1 = std::labs(overlap.left - L) < kEdgeSnap ? L : overlap.left;
    const LONG y1 = std::labs(overlap.top - T) < kEdgeSnap ? T : overlap.top;
    const LONG x2 = std::labs(R - overlap.right) < kEdgeSnap ? R : overlap.right;
    const LONG y2 = std::labs(B - overlap.bottom) < kEdgeSnap ? B : overlap.bottom;
    const RECT cutOut{x1, y1, x2, y2};
    const bool topLeft = pointInRect(cutOut, POINT{L, T});
    const bool topRight = pointInRect(cutOut, POINT{R, T});
    const bool bottomLeft = pointInRect(cutOut, POINT{L, B});
    const bool bottomRight = pointInRect(cutOut, POINT{R, B});
    const int corners = topLeft + topRight + bottomLeft + bottomRight;
    // With no corner inside, a cut whose left lies inside the zone leaves full-height strips
    // beside it. Otherwise the cut spans the width and full-width strips above and below it
    // remain. For example, zone {0,0,1000,800} with cut x 300..600 at full height keeps
    // {0,0,299,800} and {601,0,1000,800}.
    if (corners == 0) {
        if (L < x1) {
            appendPiece(pieces, L, T, x1 - 1, B);
            appendPiece(pieces, x2 + 1, T, R, B);
        } else {
            appendPiece(pieces, L, T, R, y1 - 1);
            appendPiece(pieces, L, y2 + 1, R, B);
        }
    } else if (corners == 1) {
        if (bottomLeft) {
            appendPiece(pieces, L, T, x2, y1 - 1);
            appendPiece(pieces, x2 + 1, T, R, B);
        } else if (topLeft) {
            appendPiece(pieces, L, y2 + 1, x2, B);
            appendPiece(pieces, x2 + 1, T, R, B);
        } else if (topRight) {
            appendPiece(pieces, x1, y2 + 1, R, B);
            appendPiece(pieces, L, T, x1 - 1, B);
        } else {
            appendPiece(pieces, x1, T, R, y1 - 1);
            appendPiece(pieces, L, T, x1 - 1, B);
        }
    } else if (corners == 2) {
        if (topRight && bottomRight)
            appendPiece(pieces, L, T, x1 - 1, B);
        else if (topLeft && bottomLeft)
            appendPiece(pieces, x2 + 1, T, R, B);
        else if (bottomLeft && bottomRight)
            appendPiece(pieces, L, T, R, y1 - 1);
        else
            appendPiece(pieces, L, y2 + 1, R, B);
    } else {
        // Three or four corners held leaves nothing worth keeping.
        return false;
    }
    return true;
}

// A rectangle both narrow and low takes the narrow branch, because only width decides between the
// two branches below.
void MergeSlivers(const RECT& workArea, std::vector<RECT>& rects)
{
    std::vector<RECT> slivers;
    std::vector<RECT> remaining;
    for (const RECT& rect : rects) {
        const bool sliver = rect.right - rect.left < kSliver || rect.bottom - rect.top < kSliver;
        (sliver ? slivers : remaining).push_back(rect);
    }
    for (const RECT& s : slivers) {
        if (s.right - s.left >= kSliver) {
            if (s.top - workArea.top > kBorderMargin) {
                // The segment runs 3 pixels above the strip, inset 3 from each end. A neighbour
                // that only touches a corner of the strip therefore does not take it over.
                const RECT above{s.left + kProbeOffset, s.top - kProbeOffset, s.right - kProbeOffset, s.top - kProbeOffset};
                for (RECT& rect : remaining)
                    if (holdsCorners(rect, above))
                        rect.bottom = s.bottom;
            } else {
                const RECT below{s.left + kProbeOffset, s.bottom + kProbeOffset, s.right - kProbeOffset,
                                 s.bottom + kProbeOffset};
                for (RECT& rect : remaining)
                    if (holdsCorners(rect, below))
                        rect.top = s.top;
            }
        } else if (s.left - workArea.left > kBorderMargin) {
            const RECT leftOf{s.left - kProbeOffset, s.top + kProbeOffset, s.left - kProbeOffset, s.bottom - kProbeOffset};
            for (RECT& rect : remaining)
                if (holdsCorners(rect, leftOf))
                    rect.right = s.right;
        } else {
            const RECT rightOf{s.right + kProbeOffset, s.top + kProbeOffset, s.right + kProbeOffset,
                               s.bottom - kProbeOffset};
            for (RECT& rect : remaining)
                if (holdsCorners(rect, rightOf))
                    rect.left = s.left;
        }
    }
    // Every sliver is dropped here, including one whose probe found no neighbour.
    rects = remaining;
}

} // namespace VMK
