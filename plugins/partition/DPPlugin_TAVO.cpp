#include "DPPlugin_TAVO.h"

#include "DPEditToolbar.h"
#include "LayoutTables.h"

#include <DisplayInfo.h>
#include <IDisplay.h>

#include <list>

namespace VMK {

namespace {

constexpr int kPanelCellsWidth = 268;
constexpr int kPanelCellsHeight = 156;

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
        ZoneList zones;
        if (loadFirstCustomZones(monitor, zones)) {
            settings().setCustom(monitor, zones, 0);
            settings().writeFile(monitor);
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
    setCustomZones(resolved, zones);
    templates().set(resolved, static_cast<DWORD>(templateType));
    settings().storeTemplateType(resolved, static_cast<DWORD>(templateType));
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

bool DPPlugin_TAVO::getPanelSize(int& width, int& height)
{
    width = getCellBorder() + kPanelCellsWidth;
    height = getCellBorder() + kPanelCellsHeight;
    return true;
}

} // namespace VMK
