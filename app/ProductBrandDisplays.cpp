#include "ProductBrandDisplays.h"

#include "BrandMonitors.h"
#include "ProductPlugins.h"
#include "RememberedModelName.h"

#include <BrandDisplays.h>
#include <DebugPrint.h>
#include <IHdr.h>

#include <string>

namespace VMK {
namespace {

// The display's name in the menus: its monitor name, after its position when there are several.
std::wstring menuName(const DisplayInfo& record, int index, size_t activeCount)
{
    const std::wstring& name = record.monitorName.empty() ? record.manufacturer : record.monitorName;
    return activeCount > 1 ? std::to_wstring(index) + L" - " + name : name;
}

ColourModeDisplay colourModeDisplay(IDisplay& displays, IDdc& ddc, int displayId, size_t activeCount)
{
    ColourModeDisplay entry;
    entry.index = displays.getDisplayIndex(static_cast<DWORD>(displayId));
    DisplayInfo record;
    if (displays.getDisplayInfo(static_cast<DWORD>(displayId), record))
        entry.name = menuName(record, entry.index, activeCount);
    entry.commercial = IsCommercialDisplay(static_cast<DWORD>(displayId));
    if (auto* hdr = dynamic_cast<IHdr*>(&displays))
        entry.hdrOn = hdr->isHdrEnabled(static_cast<DWORD>(displayId));
    // Until the monitor has been read, the cache answers zeros, which would check "Standard";
    // a monitor's own reply always carries the feature's maximum.
    int type = 0, maximum = 0, current = 0;
    if (ddc.queryVcp(displayId, kColourModeCode, type, maximum, current) && maximum != 0)
        entry.currentMode = static_cast<DWORD>(current);
    return entry;
}

} // namespace

TrayMenuFacts ProductBrandDisplays::trayMenuFacts()
{
    TrayMenuFacts facts;
    IDisplay* displays = productDisplays();
    if (!displays)
        return facts;
    const std::list<DisplayInfo> active = activeDisplays();
    facts.brandMonitorCount = CountBrandDisplays(active);
    if (facts.brandMonitorCount == 0)
        return facts;
    facts.currentIsCommercial = IsCommercialDisplay(0);
    facts.rememberedModelName = rememberedModelName();
    const int monitors = GetSystemMetrics(SM_CMONITORS);
    for (int monitor = 1; monitor <= monitors && !facts.anyMonitorCommercial; ++monitor)
        facts.anyMonitorCommercial = IsCommercialDisplay(static_cast<DWORD>(monitor));
    IDdc* ddc = productDdc();
    std::list<int> colourModeIds;
    if (!ddc || ListBrandDisplays(colourModeIds) == 0)
        return facts;
    for (int displayId : colourModeIds)
        facts.colourModeDisplays.push_back(colourModeDisplay(*displays, *ddc, displayId, active.size()));
    return facts;
}

std::list<DisplayInfo> ProductBrandDisplays::activeDisplays()
{
    std::list<DisplayInfo> records;
    if (IDisplay* displays = productDisplays())
        displays->getActiveDisplayInfos(records);
    return records;
}

bool ProductBrandDisplays::setColourMode(int display, DWORD value)
{
    IDisplay* displays = productDisplays();
    IDdc* ddc = productDdc();
    if (!displays || !ddc)
        return false;
    const DWORD target = displays->resolveDisplay(static_cast<DWORD>(display));
    // The command may come from the shell's menu or another process, for any display.
    if (!ColourModesOpen(ddc, static_cast<int>(target))) {
        DebugPrint(L"[SetDisplayMode] colour mode %lu not written to display 0x%lx: %ls\n", value, target,
                   kColourModesClosedReason);
        return false;
    }
    if (ddc->setVcpSync(static_cast<int>(target), kColourModeCode, static_cast<int>(value)))
        return true;
    DebugPrint(L"[SetDisplayMode] colour mode %lu not written to display 0x%lx\n", value, target);
    return false;
}

} // namespace VMK
