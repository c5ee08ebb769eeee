/*
 * Turns pointer positions over the send-to panel into highlights, drop targets and preview posts.
 * hover runs on each move. It tries monitor-frame bands first, then the zone under the point. When
 * the same zone is hovered again, it tries the zone frame's bands for a span over several zones
 * and then tracks a region of the zone. State kept between calls (last hovered value, posted
 * region, hovered zone and frame, entry region) decides whether a post is due, and drop reads it
 * to pick the region. A target is encoded as screen << 8 | zone, with the region from bit 16.
 */
#include "PanelTargeting.h"

#include "PartitionMessage.h"
#include "ZoneGeometry.h"

#include <algorithm>

namespace VMK {
namespace {

// Right below left, so isSet reports it unset; it stands for no rectangle.
constexpr RECT kNoRect{0, 0, -1, -1};
// Slot content lies 8 pixels inside the slot, and drop fractions are relative to it.
constexpr LONG kContentInset = 8;
// Overlaps must exceed 2 pixels on both axes, so zones that only share an edge are not joined.
constexpr LONG kLeastOverlap = 2;
// At most 99 zones are searched, which keeps the zone number within the low 8 bits of an encoded
// value.
constexpr int kLastZone = 99;
constexpr int kLayoutHidden = 10;

bool isSet(const RECT& rect)
{
    return rect.right >= rect.left && rect.bottom >= rect.top;
}

RECT relative(const PanelFrame& frame, LONG left, LONG top, LONG right, LONG bottom)
{
    return RECT{frame.x + left, frame.y + top, frame.x + right, frame.y + bottom};
}

RECT contentOf(const RECT& slot)
{
    return RECT{slot.left + kContentInset, slot.top + kContentInset, slot.right - kContentInset,
                slot.bottom - kContentInset};
}

bool overlapsEnough(const RECT& a, const RECT& b)
{
    return std::min(a.right, b.right) - std::max(a.left, b.left) > kLeastOverlap &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > kLeastOverlap;
}

RECT unionOf(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool takesOnlyZoneOne(unsigned screenFlags)
{
    return (screenFlags & panel_flags::kZoneOneOnly) != 0;
}

PanelPost previewPost(INT_PTR data, bool withWindow)
{
    PanelPost post;
    post.message = kPreviewZoneMessage;
    post.withWindow = withWindow;
    post.data = data;
    return post;
}

} // namespace

int bandRegion(const PanelFrame& f, POINT p)
{
    const LONG b = f.band;
    if (b <= 0)
        return 0;
    const LONG w = f.width;
    const LONG h = f.height;
    // Corner squares come first, so a corner point yields 5 to 8 before an edge. Edges are 1 top,
    // 2 bottom, 3 left, 4 right. With band 15 at (25, 25), (30, 30) gives 5 and (150, 30) gives 1.
    const RECT regions[] = {
        relative(f, 0, 0, b, b),         relative(f, w - b, 0, w, b),     relative(f, 0, h - b, b, h),
        relative(f, w - b, h - b, w, h), relative(f, 0, 0, w, b),         relative(f, 0, h - b, w, h),
        relative(f, 0, 0, b, h),         relative(f, w - b, 0, w, h),
    };
    const int numbers[] = {5, 6, 7, 8, 1, 2, 3, 4};
    for (int i = 0; i < 8; ++i)
        if (pointInRect(regions[i], p))
            return numbers[i];
    return 0;
}

RECT bandPart(const PanelFrame& f, int region)
{
    const LONG b = f.band;
    const LONG w = f.width;
    const LONG h = f.height;
    // Edge parts leave out the corner squares, which bandRegion's edge tests include. An unknown
    // region gives kNoRect.
    switch (region) {
    case 1: return relative(f, b, 0, w - b, b);
    case 2: return relative(f, b, h - b, w - b, h);
    case 3: return relative(f, 0, b, b, h - b);
    case 4: return relative(f, w - b, b, w, h - b);
    case 5: return relative(f, 0, 0, b, b);
    case 6: return relative(f, w - b, 0, w, b);
    case 7: return relative(f, 0, h - b, b, h);
    case 8: return relative(f, w - b, h - b, w, h);
    default: return kNoRect;
    }
}

int cellRegion(const RECT& zone, POINT point)
{
    if (!pointInRect(zone, point))
        return kOutside;
    const LONG w = zone.right - zone.left;
    const LONG h = zone.bottom - zone.top;
    const LONG x = point.x - zone.left;
    const LONG y = point.y - zone.top;
    // Zones 39 pixels or less on an axis offer no regions on that axis, and corners need both. A
    // 100 x 60 zone has left x <= 20, right x >= 80, top y <= 12, bottom y >= 48; 0 means the
    // middle.
    const bool wide = w > 39;
    const bool tall = h > 39;
    const bool left = x <= w / 5;
    const bool right = x >= w - w / 5;
    const bool top = y <= h / 5;
    const bool bottom = y >= h - h / 5;
    if (wide && tall) {
        if (top && left) return 5;
        if (top && right) return 6;
        if (bottom && left) return 7;
        if (bottom && right) return 8;
    }
    if (tall) {
        if (top) return 1;
        if (bottom) return 2;
    }
    if (wide) {
        if (left) return 3;
        if (right) return 4;
    }
    return 0;
}

bool dropFractions(const std::map<int, DPSlot>& slots, int screen, const RECT& target, DPDropRect& out)
{
    // Reset first, so a failed call leaves a default rectangle. A target equal to the content
    // gives 0, 0, 1, 1.
    out = DPDropRect{};
    const auto slot = slots.find(screen);
    if (slot == slots.end())
        return false;
    const RECT content = contentOf(slot->second.rect);
    const float width = static_cast<float>(content.right - content.left);
    const float height = static_cast<float>(content.bottom - content.top);
    if (width <= 0 || height <= 0)
        return false;
    out.monitor = screen;
    out.left = static_cast<float>(target.left - content.left) / width;
    out.top = static_cast<float>(target.top - content.top) / height;
    out.width = static_cast<float>(target.right - target.left) / width;
    out.height = static_cast<float>(target.bottom - target.top) / height;
    return true;
}

void PanelTargeting::resetTargets()
{
    // Run at the start of every hover, so a span or edge target lasts a single move.
    m_span = kNoRect;
    m_edge = kNoRect;
    m_targetScreen = 0;
}

void PanelTargeting::forgetHover()
{
    m_lastHover = 0;
    m_postedRegion = 0;
    m_hovered = kNoRect;
    m_hoveredFrame = PanelFrame{};
    m_currentRegion = kOutside;
    m_entryRegion = kOutside;
    m_highlightShown = false;
}

void PanelTargeting::setHighlight(const RECT& rect)
{
    m_highlight = rect;
    m_highlightShown = true;
}

std::optional<PanelTargeting::Hit> PanelTargeting::zoneAt(POINT point, const PanelMaps& maps) const
{
    // Slots go in screen-index order, and the first slot holding the point decides even when no
    // zone there is hit. Zones are moved from slot to panel coordinates, and the first listed zone
    // wins where zones overlap.
    for (const auto& [screen, slot] : maps.slots) {
        if (!pointInRect(slot.rect, point))
            continue;
        const auto miniature = maps.miniatures.find(screen);
        if (miniature == maps.miniatures.end())
            return std::nullopt;
        const std::vector<RECT>& zones = miniature->second;
        const int count = std::min(static_cast<int>(zones.size()), kLastZone);
        for (int zone = 1; zone <= count; ++zone) {
            RECT rect = zones[static_cast<std::size_t>(zone - 1)];
            OffsetRect(&rect, slot.rect.left, slot.rect.top);
            if (pointInRect(rect, point))
                return Hit{screen, zone, rect};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool PanelTargeting::edgeTargetAt(POINT point, const PanelMaps& maps, std::vector<PanelPost>& posts)
{
    for (const auto& [screen, frame] : maps.frames) {
        const int region = bandRegion(frame, point);
        if (region == 0)
            continue;
        // The bottom band is the zones' below it.
        const auto slot = maps.slots.find(screen);
        // A hit on the bottom band returns false, so hover goes on to look for a zone.
        if (region == 2 || slot == maps.slots.end())
            return false;
        const RECT content = contentOf(slot->second.rect);
        // The top band targets the whole content; the others take the part halfOrQuarter gives for
        // that region.
        const RECT target = region == 1 ? content : halfOrQuarter(content, region);
        setHighlight(target);
        m_edge = target;
        m_targetScreen = screen;
        PanelPost post;
        post.message = kPreviewDropMessage;
        post.withWindow = true;
        dropFractions(maps.slots, screen, target, post.rect);
        posts.push_back(post);
        return true;
    }
    return false;
}

bool PanelTargeting::spanTargetAt(POINT point, const Hit& hit, const PanelMaps& maps, std::vector<PanelPost>& posts)
{
    // Uses the hovered zone's frame from the previous move, so a span needs one move over the zone
    // first.
    const int side = bandRegion(m_hoveredFrame, point);
    if (side == 0)
        return false;
    const RECT part = bandPart(m_hoveredFrame, side);
    // at() cannot miss here: zoneAt returned a hit only for a slot with a miniature.
    const RECT& slot = maps.slots.at(hit.screen).rect;
    int overlapping = 0;
    RECT joined = kNoRect;
    for (RECT zone : maps.miniatures.at(hit.screen)) {
        OffsetRect(&zone, slot.left, slot.top);
        if (!overlapsEnough(zone, part))
            continue;
        joined = overlapping++ == 0 ? zone : unionOf(joined, zone);
    }
    // At least two zones must reach into that band part.
    if (overlapping < 2)
        return false;
    RECT span = joined;
    // When the hovered zone lies inside the union, only its sides toward the band are extended:
    // side 1 raises its top to the union's top, and a corner extends two sides.
    if (rectInsideRect(m_hovered, joined)) {
        span = m_hovered;
        if (side == 1 || side == 5 || side == 6)
            span.top = joined.top;
        if (side == 2 || side == 7 || side == 8)
            span.bottom = joined.bottom;
        if (side == 3 || side == 5 || side == 7)
            span.left = joined.left;
        if (side == 4 || side == 6 || side == 8)
            span.right = joined.right;
    }
    setHighlight(span);
    m_span = span;
    m_targetScreen = hit.screen;
    // Recorded so the next move still counts as the same zone.
    m_lastHover = (hit.screen << 8) | hit.zone;
    PanelPost post;
    post.message = kPreviewDropMessage;
    post.withWindow = true;
    dropFractions(maps.slots, hit.screen, span, post.rect);
    posts.push_back(post);
    return true;
}

void PanelTargeting::followRegion(POINT point)
{
    const int before = m_currentRegion;
    // Entering shows the whole zone and remembers the entry region. The region changes only once
    // the pointer is in a different region, and the entry is then cleared so later regions follow
    // at once. Entering by the left in region 3 keeps 0; the middle clears the entry; a return to
    // region 3 selects it.
    const int region = cellRegion(m_hovered, point);
    if (region == kOutside) {
        m_currentRegion = kOutside;
        m_entryRegion = kOutside;
    } else if (m_currentRegion == kOutside) {
        // The first hover shows the whole zone; the region it entered by waits until left.
        m_currentRegion = 0;
        m_entryRegion = region;
    } else if (region != m_entryRegion) {
        m_currentRegion = region;
        m_entryRegion = kOutside;
    }
    if (m_currentRegion != before && m_currentRegion != kOutside)
        setHighlight(halfOrQuarter(m_hovered, m_currentRegion));
}

std::vector<PanelPost> PanelTargeting::hover(POINT point, const PanelMaps& maps, unsigned flags,
                                             const ScreenFlags& screenFlags, bool& redraw)
{
    std::vector<PanelPost> posts;
    redraw = false;
    // A span or edge preview shown by the last move is replaced by the zone's own below.
    const bool targetShown = isSet(m_span) || isSet(m_edge);
    resetTargets();
    // With frames on, a monitor band takes precedence over any zone.
    if ((flags & panel_flags::kFrames) && edgeTargetAt(point, maps, posts)) {
        redraw = true;
        return posts;
    }
    const std::optional<Hit> hit = zoneAt(point, maps);
    int hitValue = 0;
    // Off every zone the hover state is cleared, but m_lastHover stays, so the post below sends 0
    // once.
    if (!hit) {
        m_highlightShown = false;
        m_hovered = kNoRect;
        m_currentRegion = kOutside;
        m_entryRegion = kOutside;
    } else {
        hitValue = (hit->screen << 8) | hit->zone;
        const int layout = maps.slots.at(hit->screen).layout;
        // A zone-one-only screen posts 0 without the window for any other zone, with redraw left
        // false.
        if (takesOnlyZoneOne(screenFlags(hit->screen, layout)) && hit->zone != 1) {
            m_lastHover = hitValue;
            m_highlightShown = false;
            posts.push_back(previewPost(0, false));
            return posts;
        }
        // A filtered panel ignores layout 10 without posting or changing state.
        if (panelFiltersScreens(flags) && layout == kLayoutHidden)
            return posts;
        // A new zone, or a return from a span or edge target, highlights the whole zone and
        // restarts region tracking. Clearing m_lastHover after a target makes the post below go
        // out even for the same zone.
        if (hitValue != m_lastHover || targetShown) {
            setHighlight(hit->rect);
            m_hovered = hit->rect;
            m_hoveredFrame = zoneFrame(hit->rect, (flags & panel_flags::kBands) != 0);
            m_currentRegion = kOutside;
            m_entryRegion = kOutside;
            if (targetShown)
                m_lastHover = 0;
        } else {
            if (spanTargetAt(point, *hit, maps, posts)) {
                redraw = true;
                return posts;
            }
            if (flags & panel_flags::kRegions)
                followRegion(point);
        }
    }
    const int region = m_currentRegion == kOutside ? 0 : m_currentRegion;
    // Posts when the hovered value changes, or when the region changes within a zone. Screen 2,
    // zone 3 and region 4 give 0x40203.
    if (hitValue != m_lastHover || (hitValue != 0 && region != m_postedRegion)) {
        m_lastHover = hitValue;
        m_postedRegion = region;
        redraw = true;
        posts.push_back(previewPost(hitValue == 0 ? 0 : (static_cast<INT_PTR>(region) << 16) | hitValue, true));
    }
    return posts;
}

std::optional<PanelTargeting::ZoneDrop> PanelTargeting::drop(POINT point, const PanelMaps& maps,
                                                             const ScreenFlags& screenFlags)
{
    // The highlight is hidden, and the zone-one-only test matches hover's.
    m_highlightShown = false;
    const std::optional<Hit> hit = zoneAt(point, maps);
    if (!hit)
        return std::nullopt;
    const int layout = maps.slots.at(hit->screen).layout;
    if (takesOnlyZoneOne(screenFlags(hit->screen, layout)) && hit->zone != 1)
        return std::nullopt;
    const int value = (hit->screen << 8) | hit->zone;
    // The region belongs to the zone hovered last; a drop elsewhere takes the whole zone.
    const int region = value == m_lastHover && m_currentRegion != kOutside ? m_currentRegion : 0;
    // The region counts only when the drop lands on the zone hovered last while region tracking is
    // active.
    return ZoneDrop{hit->screen, value, region};
}

} // namespace VMK
