/*
 * Implements the placement fixture around a simulated machine. monitorAt reads the real system's
 * monitor nearest a point and turns its MONITORINFO into a partition monitor that carries the work
 * area's offsets. LocalService logs each call with the simulated clock's time and then makes the
 * matching Win32 call. PlacementTest builds a PartitionMgr over its partition object and a
 * WindowPlacer over that manager, the service and the snap state, then loads both monitors.
 * createWindow turns a ProgramWindow into a simulator window description.
 */
#include "PlacementFixture.h"

#include <shellscalingapi.h>

namespace test {
namespace {

// MONITOR_DEFAULTTONEAREST means a point off every monitor still yields a monitor. The last two
// fields are the work area's offsets inside the monitor: a monitor starting at x 0 with its work
// area starting at x 48 gives 48. If the lookup fails, the EXPECT records it and the zeroed info
// is returned.
VMK::PartitionMonitor monitorAt(int number, POINT point)
{
    MONITORINFO info{};
    // GetMonitorInfoW rejects the struct unless cbSize is set.
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info));
    return {number, info.rcMonitor, info.rcWork, static_cast<int>(info.rcWork.left - info.rcMonitor.left),
            static_cast<int>(info.rcWork.top - info.rcMonitor.top)};
}

sim::Rect simRect(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

Edges edges(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// Widens a 32-bit simulator handle to pointer width; createWindow narrows the parent the opposite
// way.
HWND toHwnd(uint32_t handle)
{
    return reinterpret_cast<HWND>(uintptr_t{handle});
}

bool LocalService::setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    // The call is logged before the system call, so a failed move is still logged. The rectangle
    // is rebuilt from position and size: x 10 with width 100 gives right 110.
    calls.push_back({Kind::SetWindowPos, sim::Machine::current().clock().nowMs(), RECT{x, y, x + width, y + height}});
    return SetWindowPos(window, insertAfter, x, y, width, height, flags) != FALSE;
}

bool LocalService::setWindowPlacement(HWND window, const WINDOWPLACEMENT& placement)
{
    calls.push_back({Kind::SetWindowPlacement, sim::Machine::current().clock().nowMs(), placement.rcNormalPosition});
    return SetWindowPlacement(window, &placement) != FALSE;
}

// zones_ is declared before placer_, so it exists when placer_ takes *zones_. partition, service
// and state are declared earlier still.
PlacementTest::PlacementTest(std::string description, double clockSpeed)
    : MachineTest(clockSpeed, std::move(description)),
      zones_(std::make_unique<VMK::PartitionMgr>(nullptr, &partition, true)),
      placer_(partition, *zones_, &service, state)
{
    // Set before refreshMonitors so the monitor rectangles it reads are not scaled by DPI
    // virtualization.
    SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE);
    refreshMonitors();
}

sim::Desktop& PlacementTest::desktop()
{
    return machine().component<sim::Desktop>();
}

uint32_t PlacementTest::startProgram(const std::wstring& image, sim::Desktop::ProcessTraits traits)
{
    return desktop().startProcess(image, std::move(traits));
}

HWND PlacementTest::createWindow(uint32_t process, const ProgramWindow& window)
{
    sim::WindowDescription description;
    description.processId = process;
    description.className = window.className;
    description.title = window.title;
    description.style = window.style;
    description.exStyle = window.exStyle;
    description.rect = simRect(window.rect);
    description.parent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window.parent));
    description.visible = window.visible;
    description.showState = window.state;
    if (window.minTrack)
        description.minTrack = sim::Size{window.minTrack->cx, window.minTrack->cy};
    if (window.maxTrack)
        description.maxTrack = sim::Size{window.maxTrack->cx, window.maxTrack->cy};
    return toHwnd(desktop().createWindow(description));
}

void PlacementTest::refreshMonitors()
{
    // Monitor 1 is the one nearest the origin and monitor 2 the one nearest x 3840.
    zones_->replaceMonitors({monitorAt(1, {0, 0}), monitorAt(2, {3840, 0})}, 2);
}

RECT PlacementTest::windowRect(HWND window)
{
    RECT rect{};
    EXPECT_TRUE(GetWindowRect(window, &rect));
    return rect;
}

WINDOWPLACEMENT PlacementTest::placementOf(HWND window)
{
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs length set to the struct's size.
    placement.length = sizeof placement;
    EXPECT_TRUE(GetWindowPlacement(window, &placement));
    return placement;
}

} // namespace test
