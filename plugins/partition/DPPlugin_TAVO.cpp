#include "DPPlugin_TAVO.h"

#include "DPEditToolbar.h"
#include "LayoutTables.h"
#include "SolidFill.h"

#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDisplay.h>

#include <list>

namespace VMK {

namespace {

constexpr int kPanelCellsWidth = 268;
constexpr int kPanelCellsHeight = 156;
constexpr Gdiplus::ARGB kCellColour = 0xFF461414;
constexpr Gdiplus::ARGB kThreeZonesColour = 0xFF005177;
constexpr Gdiplus::ARGB kOutlineColour = 0xFFBC212C;
// Monitors showing three zones in their own colour.
constexpr unsigned kThreeZoneCells = 0x40;

} // namespace

bool DPPlugin_TAVO::getLayoutFractions(int layout, ZoneList& zones)
{
    return brandLayoutFractions(layout, zones);
}

bool DPPlugin_TAVO::loadFirstCustomZones(int monitor, ZoneList& zones)
{
    return settings().loadCustom(monitor, zones, 0);
}

bool DPPlugin_TAVO::getFactoryZones(int, ZoneList& zones)
{
    if (zones.size() == 1) {
        const int layout = static_cast<int>(zones.front().left);
        zones.clear();
        getLayoutFractions(layout, zones);
        return true;
    }
    zones = ZoneList{{0.0f, 0.0f, 0.25f, 1.0f}, {0.25f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.75f, 1.0f},
                     {0.75f, 0.0f, 1.0f, 1.0f}};
    return true;
}

void DPPlugin_TAVO::reloadLayouts()
{
    templates().clear();
    settings().setSubfolder(kSettingsSubfolder);
    std::list<DisplayInfo> screens;
    if (displays() == nullptr || !displays()->getScreenInfos(screens))
        return;
    for (const DisplayInfo& screen : screens) {
        const int monitor = displays()->getScreenIndex(static_cast<DWORD>(screen.displayId));
        const int layout = settings().readLayout(monitor, 0);
        const DWORD templateType = settings().readTemplateType(monitor);
        templates().set(monitor, templateType);
        // The file's sets, with the person's changes that wait for it made on them.
        const StoreFileRead read = settings().loadMonitor(monitor);
        ZoneList zones;
        if (settings().getCustom(monitor, zones, 0) || loadFirstCustomZones(monitor, zones)) {
            settings().setCustom(monitor, zones, 0);
            if (!settings().writeFile(monitor))
                DebugPrint(L"DPPlugin_TAVO: screen %d's file is left as it is for now\n", monitor);
        } else if (read == StoreFileRead::Held) {
            // The file's own first set is not known until it can be read: the template stands
            // for it in memory, no change of the person's to write over it. Once the file reads,
            // its own first set is kept, and only where it has none the template is written.
            if (getLayoutFractions(static_cast<int>(templateType), zones))
                settings().setCustom(monitor, zones, 0);
            if (!settings().writeFile(monitor))
                DebugPrint(L"DPPlugin_TAVO: screen %d's file is read once it is free\n", monitor);
        } else {
            applyTemplate(monitor, static_cast<int>(templateType));
        }
        if (settings().setLayout(monitor, layout))
            publishPartitionChanged(monitor, layout);
    }
}

void DPPlugin_TAVO::applyTemplate(int monitor, int templateType)
{
    const int resolved = resolveMonitor(monitor);
    ZoneList zones;
    if (!getLayoutFractions(templateType, zones))
        return;
    if (!setCustomZones(resolved, zones))
        DebugPrint(L"DPPlugin_TAVO: template %d waits for screen %d's file\n", templateType, resolved);
    templates().set(resolved, static_cast<DWORD>(templateType));
    tellSave(settings().storeTemplateType(resolved, static_cast<DWORD>(templateType)));
}

unsigned DPPlugin_TAVO::getFeatureFlags(int)
{
    return kBrandFeatureFlags;
}

void DPPlugin_TAVO::setupToolbar(int, DPEditToolbar* toolbar)
{
    if (!toolbar)
        return;
    DPToolbarMetrics& sizes = DPEditToolbar::metrics();
    sizes.buttonSize = 64;
    sizes.height = 96;
    sizes.buttonTop = 10;
    sizes.width = 220;
    toolbar->setButton(2, RECT{80, 32, 140, 96});
    toolbar->setButton(3, RECT{10, 32, 70, 96});
    toolbar->setButton(4, RECT{150, 32, 210, 96});
    toolbar->relayout();
}

void DPPlugin_TAVO::drawCell(DPCell& cell)
{
    using namespace Gdiplus::DllExports;
    if (cell.image == nullptr)
        return;
    UINT width = 0;
    UINT height = 0;
    cell.status = GdipGetImageWidth(cell.image, &width);
    if (cell.status == Gdiplus::Ok)
        cell.status = GdipGetImageHeight(cell.image, &height);
    if (cell.status != Gdiplus::Ok)
        width = height = 0;
    Gdiplus::GpGraphics* graphics = nullptr;
    if (GdipGetImageGraphicsContext(cell.image, &graphics) != Gdiplus::Ok)
        return;
    const auto w = static_cast<Gdiplus::REAL>(width);
    const auto h = static_cast<Gdiplus::REAL>(height);
    const auto m = static_cast<Gdiplus::REAL>(getCellMargin());
    const auto b = static_cast<Gdiplus::REAL>(getCellBorder());
    fillSolid(graphics, kCellColour, b, b, w - 2 * b, h - 2 * b);
    if ((getFeatureFlags(cell.monitor) & kThreeZoneCells) && cell.zones.size() == 3)
        for (const RECT& zone : cell.zones)
            fillSolid(graphics, kThreeZonesColour, static_cast<Gdiplus::REAL>(zone.left),
                      static_cast<Gdiplus::REAL>(zone.top), static_cast<Gdiplus::REAL>(zone.right - zone.left),
                      static_cast<Gdiplus::REAL>(zone.bottom - zone.top));
    Gdiplus::GpPen* pen = nullptr;
    if (GdipCreatePen1(kOutlineColour, m / 2, Gdiplus::UnitPixel, &pen) == Gdiplus::Ok) {
        const Gdiplus::REAL at = b + m / 2 + m / 4;
        const Gdiplus::REAL less = 2 * b + m / 2 + m;
        GdipDrawRectangle(graphics, pen, at, at, w - less, h - less);
        GdipDeletePen(pen);
    }
    GdipDeleteGraphics(graphics);
}

bool DPPlugin_TAVO::getPanelSize(int& width, int& height)
{
    width = getCellBorder() + kPanelCellsWidth;
    height = getCellBorder() + kPanelCellsHeight;
    return true;
}

} // namespace VMK
