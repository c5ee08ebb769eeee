#pragma once
// Everything the machine knows about its displays at one moment, with the rules that say which
// layouts it can show. A plain value: the Displays part keeps one under its lock and hands out
// copies.
#include "sim/DesktopWindow.h"
#include "sim/DisplayAdapter.h"
#include "sim/DisplayLayout.h"
#include "sim/DisplayMonitor.h"
#include "sim/DisplaySource.h"

#include <optional>
#include <string_view>
#include <vector>

namespace sim {

// The edge of the primary monitor the taskbar lies along.
enum class TaskbarEdge { Bottom, Top, Left, Right };

struct DisplayState {
    std::vector<DisplayAdapter> adapters;
    // Sources of all adapters, in adapter order; "\\.\DISPLAYn" is source n-1.
    std::vector<DisplaySource> sources;
    std::vector<DisplayMonitor> monitors;
    // Device instances of monitors that are no longer around, which Windows keeps.
    std::vector<MonitorInstance> staleInstances;
    // Thickness of the taskbar along an edge of the primary monitor (the work area excludes it).
    uint32_t taskbarHeight = 48;
    TaskbarEdge taskbarEdge = TaskbarEdge::Bottom;
    // How far (in 1/256 of full scale) a gamma ramp entry may stray from identity.
    uint32_t gammaRange = 128;
    // The system DPI: what a system-aware process sees on every monitor (LOGPIXELSX).
    uint32_t dpi = 96;
    // The layout saved in the display-configuration database.
    DisplayLayout database;

    std::optional<size_t> findMonitor(std::wstring_view id) const;
    // By "\\.\DISPLAYn", ignoring case.
    std::optional<size_t> findSource(std::wstring_view gdiName) const;
    // The attached source at (0, 0).
    std::optional<size_t> primarySource() const;
    // The monitors showing a source, in monitor order.
    std::vector<size_t> monitorsOn(size_t source) const;
    // The desktop rectangle of an attached source, and the part of it windows maximise into:
    // all of it except the taskbar on the primary source.
    Rect monitorRect(size_t source) const;
    Rect workArea(size_t source) const;
    // The smallest rectangle holding every attached source's desktop (the virtual screen);
    // none without a desktop.
    std::optional<Rect> virtualScreen() const;
    // The attached source a rectangle overlaps most, else the one nearest to it (the primary
    // one on a tie), as Windows picks a window's monitor; none without a desktop.
    std::optional<size_t> sourceNearest(const Rect& rect) const;
    // The effective DPI of a source: that of the first monitor showing it (a clone group
    // scales as one), the system DPI when none does.
    uint32_t dpiOf(size_t source) const;
    // The monitors Windows lists under a source: those showing it, or, for a source outside
    // the desktop, a connected monitor of the adapter that is not shown anywhere (each such
    // monitor is listed under one free source of its adapter, in order).
    std::vector<size_t> monitorsListedUnder(size_t source) const;
    // The modes a source can show: those all its listed monitors accept, in the first
    // monitor's order.
    std::vector<DisplayMode> modesOf(size_t source) const;

    // The layout shown now.
    DisplayLayout layout() const;
    LayoutError check(const DisplayLayout& layout) const;
    // Shows a layout (check it first); with save, it also becomes the registry settings and
    // the saved database layout.
    void apply(const DisplayLayout& layout, bool save);

    // Every connected monitor on a source of its own, new ones to the right of the desktop.
    DisplayLayout extendedLayout() const;
    // Every connected monitor of the primary source's adapter showing the primary source, in
    // the best mode they all accept.
    DisplayLayout clonedLayout() const;
    // The layout with a monitor added on a free source of its adapter, right of the desktop,
    // in its preferred mode (the layout as it is when the adapter has no free source).
    DisplayLayout layoutWith(size_t monitor) const;
    // The layout with a monitor removed; when that leaves no source at (0, 0), the desktop
    // moves so that the first remaining source is there.
    DisplayLayout layoutWithout(size_t monitor) const;
    // The database layout reduced to the connected monitors (the current layout when nothing
    // of it is left).
    DisplayLayout databaseLayout() const;
};

} // namespace sim
