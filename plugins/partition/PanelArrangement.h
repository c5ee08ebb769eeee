#pragma once
// Where the send-to panel puts each monitor's miniature, how large the panel is, where it stands
// beside the cursor and how it trails a cursor moving away. Pure functions of the screens given.
//
// Rectangles are in panel coordinates (the panel window's top-left is 0, 0) unless said
// otherwise, and include their right and bottom edges.
#include "ZoneList.h"

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VMK {

// A monitor's place in the panel.
struct DPSlot {
    int layout = 0;
    RECT rect{};
};

// A frame around a slot or a zone whose band (b pixels wide, along the inside of the frame's
// edges) offers targets of its own; band 0 offers none.
struct PanelFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int band = 0;
};

// A screen as the panel arranges it (desktop coordinates).
struct PanelScreen {
    int index = 0; // 1-based screen index
    RECT desktop{};
    RECT workArea{};
    int layout = 0;
    std::wstring manufacturer;
};

// The brand's cell sizes.
struct PanelCells {
    int margin = 8;
    int border = 0;
    int gap = 32;
    int slotWidth = 268;
    int slotHeight = 156;
};

struct PanelArrangement {
    int width = 0;
    int height = 0;
    std::map<int, DPSlot> slots;        // screen index -> slot
    std::map<int, PanelFrame> frames;   // with the frames feature only
    std::vector<RECT> workAreas;        // with the on-top feature only
};

namespace panel_flags {
constexpr unsigned kRegions = 0x1;
constexpr unsigned kTrailing = 0x4;
constexpr unsigned kFrames = 0x8;
constexpr unsigned kBands = 0x10;
constexpr unsigned kDetaching = 0x20;
constexpr unsigned kZoneOneOnly = 0x40;
constexpr unsigned kOnTop = 0x80;
constexpr unsigned kThumbnail = 0x400;
constexpr unsigned kOpaqueLines = 0x2000;
constexpr unsigned kOwnMakerOnly = 0x4000;
constexpr unsigned kBrandMonitors = 0x8000;
constexpr unsigned kBrandMonitorsToo = 0x10000;
} // namespace panel_flags

// Whether the flags limit the panel to some makers' monitors (which then skip layout 10).
bool panelFiltersScreens(unsigned flags);
// Whether a screen of this maker has a place in a filtered panel.
bool panelTakesMaker(unsigned flags, const std::wstring& manufacturer);

// Side by side in desktop-x order (then y), 268 x 156 slots 16 pixels apart.
PanelArrangement arrangeInRow(const std::vector<PanelScreen>& screens, unsigned flags);
// The desktop in miniature: every screen's rectangle scaled into the panel. With no screen left
// after the filter there are no slots and `previous` stays the panel's size.
PanelArrangement arrangeInProportion(const std::vector<PanelScreen>& screens, const PanelCells& cells,
                                     unsigned flags, SIZE previous);
// The screen's slot in a proportional panel of that size, as arrangeInProportion would give it.
std::optional<RECT> proportionalSlot(const std::vector<PanelScreen>& screens, int index, SIZE panel, int gap);

// A monitor frame: the slot enlarged by 7 on every side, band 15.
PanelFrame monitorFrame(const RECT& slot);
// A hovered zone's frame: enlarged by 5 with a band of 10 when bands are offered, else the zone.
PanelFrame zoneFrame(const RECT& zone, bool bands);

// The zones of a miniature whose content (inside `inset` on every side) has this size, relative
// to the slot's top-left, at most 99; empty when the content is empty or a fraction is no number.
std::vector<RECT> miniatureZones(const ZoneList& zones, SIZE content, int inset);

// The panel's top-left for a point: at the point or left of it by the alignment, above it, kept
// inside the work area (when there is one).
POINT placePanel(POINT point, int alignment, SIZE size, const RECT* workArea);
// Kept inside the work area edge by edge.
POINT keepInside(POINT topLeft, SIZE size, const RECT& workArea);

// Trailing the cursor: the panel's new top-left, or nothing when it stays. `last` is the cursor
// at the previous step; it is updated whenever the cursor moved 5 pixels or more.
std::optional<POINT> trailCursor(const RECT& panel, POINT cursor, POINT& last);
// Detaching: the cursor went farther than the panel's size plus 200 from its centre.
bool beyondPanelReach(const RECT& panel, POINT cursor);

} // namespace VMK
