#pragma once
// What the cursor targets over the send-to panel while a window is dragged: a zone of a
// monitor's miniature (whole, half or quarter), a span over neighbouring zones, or the whole,
// a half or a quarter of a monitor by its frame; and what the panel tells the dispatcher.
//
// Points and rectangles are in panel coordinates and include their edges.
// Threads: the dispatcher's alone (the panel keeps it under its lock).
#include "DPDropRect.h"
#include "PanelArrangement.h"

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace VMK {

// Zone rectangles of each screen's miniature, relative to its slot; zone n is entry n - 1.
using PanelMiniatures = std::map<int, std::vector<RECT>>;

struct PanelMaps {
    const std::map<int, DPSlot>& slots;
    const PanelMiniatures& miniatures;
    const std::map<int, PanelFrame>& frames;
};

// A message for the dispatcher: 0x9006 with the zone parameter in `data`, or 0x901C with `rect`.
struct PanelPost {
    int32_t message = 0;
    bool withWindow = false;
    INT_PTR data = 0;
    DPDropRect rect{};
};

// Regions: 0 whole, 1 top, 2 bottom, 3 left, 4 right, 5 top-left, 6 top-right, 7 bottom-left,
// 8 bottom-right; -1 outside.
constexpr int kOutside = -1;

// The band region of the point in the frame; 0 for none.
int bandRegion(const PanelFrame& frame, POINT point);
// The band's part of a region, in the frame's coordinates' origin (panel coordinates).
RECT bandPart(const PanelFrame& frame, int region);
// The fifths of a zone the point lies in (0 elsewhere inside, -1 outside).
int cellRegion(const RECT& zone, POINT point);
// The rectangle as fractions of the screen's content (its slot shrunk by 8); false, and the
// record zeroed, when the screen has no slot or the shrunk slot is inverted.
bool dropFractions(const std::map<int, DPSlot>& slots, int screen, const RECT& target, DPDropRect& out);

class PanelTargeting {
public:
    // A screen's feature flags with its layout.
    using ScreenFlags = std::function<unsigned(int screen, int layout)>;
    struct ZoneDrop {
        int screen = 0;
        int hit = 0;    // (screen << 8) | zone
        int region = 0; // 0 when none
    };

    // One drag move over the panel; answers what to post and whether the panel must be redrawn.
    std::vector<PanelPost> hover(POINT point, const PanelMaps& maps, unsigned flags, const ScreenFlags& screenFlags,
                                 bool& redraw);
    // The zone under the point at the drop, unless the screen takes only zone 1; the highlight
    // goes off either way.
    std::optional<ZoneDrop> drop(POINT point, const PanelMaps& maps, const ScreenFlags& screenFlags);

    void resetTargets();
    // Forgets the hovered zone and the last hover (a new drag).
    void forgetHover();

    bool highlightShown() const { return m_highlightShown; }
    const RECT& highlight() const { return m_highlight; }
    const RECT& spanTarget() const { return m_span; }
    const RECT& edgeTarget() const { return m_edge; }
    int targetScreen() const { return m_targetScreen; }
    int lastHover() const { return m_lastHover; }
    int currentRegion() const { return m_currentRegion; }

private:
    struct Hit {
        int screen = 0;
        int zone = 0;
        RECT rect{}; // panel coordinates
    };
    std::optional<Hit> zoneAt(POINT point, const PanelMaps& maps) const;
    bool edgeTargetAt(POINT point, const PanelMaps& maps, std::vector<PanelPost>& posts);
    bool spanTargetAt(POINT point, const Hit& hit, const PanelMaps& maps, std::vector<PanelPost>& posts);
    void followRegion(POINT point);
    void setHighlight(const RECT& rect);

    bool m_highlightShown = false;
    RECT m_highlight{0, 0, -1, -1};
    RECT m_span{0, 0, -1, -1};
    RECT m_edge{0, 0, -1, -1};
    int m_targetScreen = 0;
    int m_lastHover = 0;
    int m_postedRegion = 0;
    RECT m_hovered{0, 0, -1, -1};
    PanelFrame m_hoveredFrame{};
    int m_currentRegion = kOutside;
    int m_entryRegion = kOutside;
};

} // namespace VMK
