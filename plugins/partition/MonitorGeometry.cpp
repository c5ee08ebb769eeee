/*
 * Reads monitor geometry from the system on every call, caching nothing, so results follow mode
 * changes. A screen's current display mode gives its monitor rectangle, and the monitor found at
 * that mode's top-left corner gives its work area. Monitor numbers become screen ids through the
 * displays plug-in reached from the global dispatcher. The zone conversions map fractions to
 * pixels against that work area.
 */
#include "MonitorGeometry.h"

#include "ZoneGeometry.h"

#include <IDisplay.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>

namespace VMK {

namespace {

// Null when the dispatcher is not a product or the product has no displays plug-in; every
// by-number query then returns false.
IDisplay* productDisplays()
{
    auto* product = dynamic_cast<IProduct*>(g_dispatcher);
    return product != nullptr ? dynamic_cast<IDisplay*>(product->getPlugin(kDisplaysPluginId)) : nullptr;
}

bool currentMode(const std::wstring& adapter, DEVMODEW& mode)
{
    // The structure is zeroed and dmSize set before the call, which reads dmSize to learn which
    // structure it fills.
    mode = DEVMODEW{};
    mode.dmSize = sizeof(DEVMODEW);
    return EnumDisplaySettingsW(adapter.c_str(), ENUM_CURRENT_SETTINGS, &mode) != FALSE;
}

bool monitorInfoAt(POINT position, MONITORINFOEXW& info)
{
    // MONITOR_DEFAULTTONULL makes a point on no monitor fail instead of answering with the nearest
    // monitor.
    const HMONITOR monitor = MonitorFromPoint(position, MONITOR_DEFAULTTONULL);
    if (monitor == nullptr)
        return false;
    info = MONITORINFOEXW{};
    info.cbSize = sizeof(MONITORINFOEXW);
    return GetMonitorInfoW(monitor, &info) != FALSE;
}

} // namespace

bool readMonitor(const DisplayInfo& screen, PartitionMonitor& record)
{
    DEVMODEW mode;
    if (!currentMode(screen.adapterName, mode))
        return false;
    const LONG x = mode.dmPosition.x;
    const LONG y = mode.dmPosition.y;
    // dmPosition is the top-left on the virtual desktop: a mode at (1920, 0) sized 2560 x 1440
    // gives {1920, 0, 4480, 1440}.
    record.monitor = RECT{x, y, x + static_cast<LONG>(mode.dmPelsWidth), y + static_cast<LONG>(mode.dmPelsHeight)};
    // Starts as the whole monitor, so a failed work-area query still leaves a usable rectangle.
    record.workArea = record.monitor;
    if (screen.isPrimary) {
        RECT work{};
        if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
            record.workArea = work;
    } else {
        MONITORINFOEXW info;
        if (monitorInfoAt(POINT{x, y}, info))
            record.workArea = info.rcWork;
    }
    // With a 40-pixel taskbar along the top, workOffsetY is 40 and workOffsetX is 0.
    record.workOffsetX = record.workArea.left - record.monitor.left;
    record.workOffsetY = record.workArea.top - record.monitor.top;
    return true;
}

bool MonitorInfoByNumber(int monitor, MONITORINFOEXW& info)
{
    IDisplay* displays = productDisplays();
    if (displays == nullptr)
        return false;
    // An id of 0 means no such screen; the chain stops at the first failing step.
    const DWORD id = displays->getScreenId(monitor);
    DisplayInfo record;
    DEVMODEW mode;
    return id != 0 && displays->getDisplayInfo(id, record) && currentMode(record.adapterName, mode) &&
           monitorInfoAt(POINT{mode.dmPosition.x, mode.dmPosition.y}, info);
}

bool WorkAreaByNumber(int monitor, RECT& workArea)
{
    MONITORINFOEXW info;
    if (!MonitorInfoByNumber(monitor, info))
        return false;
    workArea = info.rcWork;
    return true;
}

bool FractionsToPixels(int monitor, const ZoneList& zones, std::vector<RECT>& rects)
{
    // Cleared first, so a failure leaves no rectangles; on success each zone is converted alone,
    // in order.
    rects.clear();
    RECT workArea{};
    if (!WorkAreaByNumber(monitor, workArea))
        return false;
    for (const ZoneRect& zone : zones)
        rects.push_back(fractionToPixels(zone, workArea));
    return true;
}

bool PixelsToFractions(int monitor, const std::vector<RECT>& rects, ZoneList& zones)
{
    // Cleared first, so a failure leaves no zones.
    zones.clear();
    RECT workArea{};
    if (!WorkAreaByNumber(monitor, workArea))
        return false;
    for (const RECT& rect : rects)
        zones.push_back(pixelsToFraction(rect, workArea));
    return true;
}

void CentreWindowIn(HWND window, const RECT& area, RECT& out)
{
    RECT current{};
    GetWindowRect(window, &current);
    const LONG width = current.right - current.left;
    const LONG height = current.bottom - current.top;
    // Integer halves: a 1000-pixel window in a 1920-pixel area starts 460 pixels in. A window
    // larger than the area starts left of or above it.
    out.left = area.left + ((area.right - area.left) - width) / 2;
    out.top = area.top + ((area.bottom - area.top) - height) / 2;
    out.right = out.left + width;
    out.bottom = out.top + height;
}

} // namespace VMK
