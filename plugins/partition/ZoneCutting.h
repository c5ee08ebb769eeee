#pragma once
// Cutting and tidying the zones of a custom layout: what is left of a zone when a new rectangle
// is cut out of it, and strips too thin to hold a window merged into their neighbours.
// Rectangles include their right and bottom edges, as the zones do.
#include <windows.h>

#include <vector>

namespace VMK {

// Appends to `pieces` what is left of `zone` outside `cut`: the zone itself when the cut only
// grazes it, else one or two pieces, each cut edge moved to the zone's edge when it lies within
// 10 pixels of it. A piece with its left beyond its right (or its top below its bottom) is not
// appended. False when nothing is left: the cut covers the zone within 5 pixels, or three or
// four of its corners.
bool SubtractRect(const RECT& cut, const RECT& zone, std::vector<RECT>& pieces);

// Drops every rectangle narrower or lower than 100 pixels and widens its neighbours over it: a
// low strip goes to the rectangles just above it (just below it at the work area's top), a
// narrow one to those just left of it (just right of it at the work area's left).
void MergeSlivers(const RECT& workArea, std::vector<RECT>& rects);

} // namespace VMK
