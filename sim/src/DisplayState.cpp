/*
 * Implements the queries and layout operations of a display state. A state holds adapters, sources
 * with current and saved settings, and monitors that record the source they show. layout()
 * snapshots the attached sources, check() validates a proposed layout against the state, and
 * apply() makes a layout current, optionally saving it as the database. The builders (extended,
 * cloned, with or without one monitor, from the database) only propose a layout; apply() validates
 * nothing itself. Geometry helpers derive monitor rectangles, the virtual screen, work areas and
 * the nearest source from current settings.
 */
#include "sim/DisplayState.h"

#include "sim/Text.h"

#include <algorithm>
#include <limits>
#include <set>

namespace sim {

// Maps each i to i*257, which spreads 0..255 over the full 16-bit range: 0 gives 0, 128 gives
// 32896 and 255 gives 65535. The three channels sit back to back, 256 entries each.
GammaRamp identityGammaRamp()
{
    GammaRamp ramp{};
    for (size_t channel = 0; channel < 3; ++channel)
        for (size_t i = 0; i < 256; ++i)
            ramp[channel * 256 + i] = static_cast<uint16_t>(i * 257);
    return ramp;
}

const char* describe(LayoutError error)
{
    switch (error) {
    case LayoutError::None: return "no error";
    case LayoutError::Empty: return "no source is part of the desktop";
    case LayoutError::UnknownSource: return "unknown source";
    case LayoutError::SourceTwice: return "a source appears twice";
    case LayoutError::NoMonitor: return "a source has no monitor";
    case LayoutError::UnknownMonitor: return "unknown monitor";
    case LayoutError::MonitorNotConnected: return "a monitor is not connected";
    case LayoutError::MonitorOnOtherAdapter: return "a monitor is not connected to the source's adapter";
    case LayoutError::MonitorTwice: return "a monitor appears twice";
    case LayoutError::UnsupportedMode: return "a monitor does not accept the mode";
    case LayoutError::Overlap: return "two sources overlap";
    case LayoutError::NoPrimary: return "no source is at (0, 0)";
    }
    // Reached only for values outside the enumerators.
    return "unknown error";
}

std::optional<size_t> DisplayState::findMonitor(std::wstring_view id) const
{
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].id == id)
            return i;
    return std::nullopt;
}

// GDI names compare without case, unlike monitor ids in findMonitor.
std::optional<size_t> DisplayState::findSource(std::wstring_view gdiName) const
{
    for (size_t i = 0; i < sources.size(); ++i)
        if (equalsNoCase(sources[i].gdiName, gdiName))
            return i;
    return std::nullopt;
}

// The primary is the first attached source, in index order, whose origin is (0, 0).
std::optional<size_t> DisplayState::primarySource() const
{
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].current.attached && sources[i].current.x == 0 && sources[i].current.y == 0)
            return i;
    return std::nullopt;
}

// Right and bottom are exclusive: a source at (1920, 0) that is 1280 wide spans left 1920 to right
// 3200.
Rect DisplayState::monitorRect(size_t source) const
{
    const SourceSettings& settings = sources[source].current;
    return Rect{settings.x, settings.y, settings.x + int32_t(settings.desktopWidth()),
                settings.y + int32_t(settings.desktopHeight())};
}

// Union of the rectangles of the attached sources; empty when nothing is attached.
std::optional<Rect> DisplayState::virtualScreen() const
{
    std::optional<Rect> bounds;
    for (size_t source = 0; source < sources.size(); ++source) {
        if (!sources[source].current.attached)
            continue;
        const Rect rect = monitorRect(source);
        bounds = bounds ? Rect{std::min(bounds->left, rect.left), std::min(bounds->top, rect.top),
                               std::max(bounds->right, rect.right), std::max(bounds->bottom, rect.bottom)}
                        : rect;
    }
    return bounds;
}

Rect DisplayState::workArea(size_t source) const
{
    Rect work = monitorRect(source);
    if (primarySource() != source)
        return work;
    const int32_t thickness = int32_t(taskbarHeight);
    switch (taskbarEdge) {
    case TaskbarEdge::Bottom: work.bottom = std::max(work.top, work.bottom - thickness); break;
    case TaskbarEdge::Top: work.top = std::min(work.bottom, work.top + thickness); break;
    case TaskbarEdge::Left: work.left = std::min(work.right, work.left + thickness); break;
    case TaskbarEdge::Right: work.right = std::max(work.left, work.right - thickness); break;
    }
    return work;
}

// Picks the attached source that shares the most area with rect. Ties keep the earlier candidate,
// and the primary is listed first, so it wins ties. With no overlap at all, the smallest squared
// gap decides, again primary first. The result is empty only when nothing is attached.
std::optional<size_t> DisplayState::sourceNearest(const Rect& rect) const
{
    std::vector<size_t> attached;
    const std::optional<size_t> primary = primarySource();
    if (primary)
        attached.push_back(*primary);
    for (size_t s = 0; s < sources.size(); ++s)
        if (sources[s].current.attached && s != primary)
            attached.push_back(s);
    std::optional<size_t> best;
    int64_t bestShared = 0;
    for (const size_t s : attached) {
        const Rect m = monitorRect(s);
        const int64_t width = std::min(m.right, rect.right) - int64_t(std::max(m.left, rect.left));
        const int64_t height = std::min(m.bottom, rect.bottom) - int64_t(std::max(m.top, rect.top));
        const int64_t shared = width > 0 && height > 0 ? width * height : 0;
        if (shared > bestShared) {
            best = s;
            bestShared = shared;
        }
    }
    if (best)
        return best;
    int64_t nearest = std::numeric_limits<int64_t>::max();
    for (const size_t s : attached) {
        const Rect m = monitorRect(s);
        // The gap is 0 when the ranges overlap, and +1 counts a touching edge as one unit away. A
        // monitor spanning 0..1920 against a rect whose left is 2000 gives 2000 - 1920 + 1 = 81.
        const int64_t dx = std::max<int64_t>({0, int64_t(m.left) - rect.right + 1, int64_t(rect.left) - m.right + 1});
        const int64_t dy = std::max<int64_t>({0, int64_t(m.top) - rect.bottom + 1, int64_t(rect.top) - m.bottom + 1});
        if (dx * dx + dy * dy < nearest) {
            best = s;
            nearest = dx * dx + dy * dy;
        }
    }
    return best;
}

// A source takes the DPI of its first monitor in index order; a source without monitors falls back
// to the state-wide dpi.
uint32_t DisplayState::dpiOf(size_t source) const
{
    const std::vector<size_t> shown = monitorsOn(source);
    return shown.empty() ? dpi : monitors[shown.front()].dpi;
}

std::vector<size_t> DisplayState::monitorsOn(size_t source) const
{
    std::vector<size_t> result;
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].source == source)
            result.push_back(i);
    return result;
}

// An attached source lists its own monitors. A detached one lists a monitor dealt from its
// adapter's connected, unassigned monitors, one per detached source in source order. With idle
// monitors 4 and 6 and detached sources 1, 3 and 5, source 1 lists 4, source 3 lists 6 and source
// 5 lists none.
std::vector<size_t> DisplayState::monitorsListedUnder(size_t source) const
{
    if (source >= sources.size())
        return {};
    if (sources[source].current.attached)
        return monitorsOn(source);
    // Hand out the adapter's free sources to its idle monitors in order.
    const size_t adapter = sources[source].adapter;
    std::vector<size_t> idle;
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].adapter == adapter && monitors[i].connected && !monitors[i].source)
            idle.push_back(i);
    size_t next = 0;
    for (size_t s = 0; s < sources.size() && next < idle.size(); ++s) {
        if (sources[s].adapter != adapter || sources[s].current.attached)
            continue;
        if (s == source)
            return {idle[next]};
        ++next;
    }
    return {};
}

// Keeps the first listed monitor's modes, in its order, that every listed monitor supports.
std::vector<DisplayMode> DisplayState::modesOf(size_t source) const
{
    const std::vector<size_t> listed = monitorsListedUnder(source);
    if (listed.empty())
        return {};
    std::vector<DisplayMode> result;
    for (const DisplayMode& mode : monitors[listed.front()].modes) {
        const bool everyone = std::all_of(listed.begin(), listed.end(),
                                          [&](size_t m) { return monitors[m].supports(mode); });
        if (everyone)
            result.push_back(mode);
    }
    return result;
}

// Entries come in source index order, which matters to callers that compare layouts entry by
// entry.
DisplayLayout DisplayState::layout() const
{
    DisplayLayout result;
    for (size_t s = 0; s < sources.size(); ++s)
        if (sources[s].current.attached)
            result.push_back(SourceLayout{s, sources[s].current, monitorsOn(s)});
    return result;
}

// Stops at the first failure in a fixed order. For each entry it checks the source, then each
// monitor (known, connected, on the source's adapter, not repeated, accepting the mode). Then it
// checks pairwise overlap, then the primary. A cloned source needs a mode that all of its monitors
// accept.
LayoutError DisplayState::check(const DisplayLayout& layout) const
{
    if (layout.empty())
        return LayoutError::Empty;
    std::set<size_t> seenSources, seenMonitors;
    bool primary = false;
    for (const SourceLayout& entry : layout) {
        if (entry.source >= sources.size())
            return LayoutError::UnknownSource;
        if (!seenSources.insert(entry.source).second)
            return LayoutError::SourceTwice;
        if (entry.monitors.empty())
            return LayoutError::NoMonitor;
        for (const size_t m : entry.monitors) {
            if (m >= monitors.size())
                return LayoutError::UnknownMonitor;
            if (!monitors[m].connected)
                return LayoutError::MonitorNotConnected;
            if (monitors[m].adapter != sources[entry.source].adapter)
                return LayoutError::MonitorOnOtherAdapter;
            if (!seenMonitors.insert(m).second)
                return LayoutError::MonitorTwice;
            if (!monitors[m].supports(entry.settings.mode))
                return LayoutError::UnsupportedMode;
        }
        // Any one entry at (0, 0) is enough.
        primary = primary || (entry.settings.x == 0 && entry.settings.y == 0);
    }
    for (size_t a = 0; a < layout.size(); ++a) {
        for (size_t b = a + 1; b < layout.size(); ++b) {
            const SourceSettings& p = layout[a].settings;
            const SourceSettings& q = layout[b].settings;
            // Rectangles that only touch count as apart. The int64 sums keep x + width from
            // overflowing.
            const bool apart = int64_t(p.x) + p.desktopWidth() <= q.x || int64_t(q.x) + q.desktopWidth() <= p.x ||
                               int64_t(p.y) + p.desktopHeight() <= q.y || int64_t(q.y) + q.desktopHeight() <= p.y;
            if (!apart)
                return LayoutError::Overlap;
        }
    }
    return primary ? LayoutError::None : LayoutError::NoPrimary;
}

// Everything is detached first, so sources and monitors the layout leaves out end up detached and
// unassigned. Every index in the layout must be in range, which check() verifies. With save, all
// saved settings and the database take the new layout.
void DisplayState::apply(const DisplayLayout& layout, bool save)
{
    for (DisplaySource& source : sources)
        source.current.attached = false;
    for (DisplayMonitor& monitor : monitors)
        monitor.source.reset();
    for (const SourceLayout& entry : layout) {
        sources[entry.source].current = entry.settings;
        // The source is attached whatever the entry's settings say.
        sources[entry.source].current.attached = true;
        for (const size_t m : entry.monitors)
            monitors[m].source = entry.source;
    }
    if (save) {
        for (DisplaySource& source : sources)
            source.saved = source.current;
        database = layout;
    }
}

namespace {

// The largest x + width among the entries, or 0 for an empty layout; new sources are placed here,
// to the right of the rest.
int32_t rightEdge(const DisplayLayout& layout)
{
    int32_t right = 0;
    for (const SourceLayout& entry : layout)
        right = std::max<int32_t>(right, entry.settings.x + int32_t(entry.settings.desktopWidth()));
    return right;
}

// A source of the adapter that the layout does not use yet.
std::optional<size_t> freeSource(const DisplayState& state, const DisplayLayout& layout, size_t adapter)
{
    for (size_t s = 0; s < state.sources.size(); ++s) {
        if (state.sources[s].adapter != adapter)
            continue;
        const bool used = std::any_of(layout.begin(), layout.end(), [&](const SourceLayout& e) { return e.source == s; });
        if (!used)
            return s;
    }
    return std::nullopt;
}

// Moves the whole desktop so that the given entry sits at (0, 0).
void moveOrigin(DisplayLayout& layout, size_t entry)
{
    // The offset is read before the loop because the loop also moves the entry itself.
    const int32_t dx = layout[entry].settings.x, dy = layout[entry].settings.y;
    for (SourceLayout& e : layout) {
        e.settings.x -= dx;
        e.settings.y -= dy;
    }
}

bool hasPrimary(const DisplayLayout& layout)
{
    return std::any_of(layout.begin(), layout.end(),
                       [](const SourceLayout& e) { return e.settings.x == 0 && e.settings.y == 0; });
}

} // namespace

// Keeps each attached source with only its first monitor. Every other monitor then gets a free
// source on its adapter, at the current right edge and with its first mode: first the monitors
// dropped from clones, then connected unassigned monitors that list modes. A monitor whose adapter
// has no free source is left out.
DisplayLayout DisplayState::extendedLayout() const
{
    DisplayLayout result;
    std::vector<size_t> toPlace;
    for (const SourceLayout& entry : layout()) {
        SourceLayout kept = entry;
        kept.monitors = {entry.monitors.front()};
        result.push_back(kept);
        toPlace.insert(toPlace.end(), entry.monitors.begin() + 1, entry.monitors.end());
    }
    for (size_t m = 0; m < monitors.size(); ++m)
        if (monitors[m].connected && !monitors[m].source && !monitors[m].modes.empty())
            toPlace.push_back(m);
    for (const size_t m : toPlace) {
        const std::optional<size_t> source = freeSource(*this, result, monitors[m].adapter);
        if (!source)
            continue;
        SourceSettings settings;
        settings.attached = true;
        settings.x = rightEdge(result);
        settings.mode = monitors[m].modes.front();
        result.push_back(SourceLayout{*source, settings, {m}});
    }
    return result;
}

DisplayLayout DisplayState::clonedLayout() const
{
    // Clones onto the primary source or, failing that, onto the first source of the first
    // connected monitor whose adapter has any. The clone covers all connected monitors of that
    // adapter.
    std::optional<size_t> source = primarySource();
    if (!source) {
        for (const DisplayMonitor& monitor : monitors)
            if (monitor.connected && !source)
                source = freeSource(*this, {}, monitor.adapter);
        if (!source)
            return {};
    }
    const size_t adapter = sources[*source].adapter;
    std::vector<size_t> group;
    for (size_t m = 0; m < monitors.size(); ++m)
        if (monitors[m].connected && monitors[m].adapter == adapter)
            group.push_back(m);
    if (group.empty())
        return {};
    auto everyone = [&](const DisplayMode& mode) {
        return std::all_of(group.begin(), group.end(), [&](size_t m) { return monitors[m].supports(mode); });
    };
    SourceSettings settings;
    settings.attached = true;
    settings.orientation = sources[*source].current.orientation;
    // The current mode is kept when every monitor in the group accepts it.
    if (sources[*source].current.attached && everyone(sources[*source].current.mode)) {
        settings.mode = sources[*source].current.mode;
    } else {
        // The largest common mode, the higher rate first among equal sizes.
        bool found = false;
        for (const DisplayMode& mode : monitors[group.front()].modes) {
            if (!everyone(mode))
                continue;
            // Areas compare in 64 bits. 2560x1440@60 beats 1920x1080@144, and 1920x1080@144 beats
            // 1920x1080@60.
            const uint64_t area = uint64_t(mode.width) * mode.height;
            const uint64_t best = uint64_t(settings.mode.width) * settings.mode.height;
            if (!found || area > best || (area == best && mode.refreshHz > settings.mode.refreshHz))
                settings.mode = mode;
            found = true;
        }
        // Without a common mode, this falls back to the first monitor's first mode (or a default
        // mode), which check() then rejects as unsupported by some monitor.
        if (!found)
            settings.mode = monitors[group.front()].modes.empty() ? DisplayMode{} : monitors[group.front()].modes.front();
    }
    return DisplayLayout{SourceLayout{*source, settings, group}};
}

// The current layout plus the monitor on a free source of its adapter, at the right edge with its
// first mode. The layout comes back unchanged when no source is free or the monitor lists no
// modes.
DisplayLayout DisplayState::layoutWith(size_t monitor) const
{
    DisplayLayout result = layout();
    const std::optional<size_t> source = freeSource(*this, result, monitors[monitor].adapter);
    if (!source || monitors[monitor].modes.empty())
        return result;
    SourceSettings settings;
    settings.attached = true;
    settings.x = rightEdge(result);
    settings.mode = monitors[monitor].modes.front();
    result.push_back(SourceLayout{*source, settings, {monitor}});
    return result;
}

// Drops the monitor from every entry and any source left without monitors. If that removed the
// source at (0, 0), everything shifts so the first remaining entry is the new origin: with sources
// at x 0 and 1920, removing the monitor at 0 moves the other source to 0.
DisplayLayout DisplayState::layoutWithout(size_t monitor) const
{
    DisplayLayout result;
    for (SourceLayout entry : layout()) {
        std::erase(entry.monitors, monitor);
        if (!entry.monitors.empty())
            result.push_back(entry);
    }
    if (!result.empty() && !hasPrimary(result))
        moveOrigin(result, 0);
    return result;
}

// The saved layout minus monitors that no longer exist or are disconnected, shifted to the origin
// if needed. When nothing survives, the current layout is returned instead.
DisplayLayout DisplayState::databaseLayout() const
{
    DisplayLayout result;
    for (SourceLayout entry : database) {
        std::erase_if(entry.monitors, [&](size_t m) { return m >= monitors.size() || !monitors[m].connected; });
        if (!entry.monitors.empty())
            result.push_back(entry);
    }
    if (result.empty())
        return layout();
    if (!hasPrimary(result))
        moveOrigin(result, 0);
    return result;
}

} // namespace sim
