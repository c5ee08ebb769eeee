/*
 * Walks the active displays from the product's displays plug-in, using its DDC/CI plug-in to list
 * colour-mode displays or to write the colour mode. Both functions do nothing when either plug-in
 * is missing.
 */
#include "BrandMonitors.h"

#include "ProductPlugins.h"

#include <BrandDisplays.h>

namespace VMK {
namespace {

std::list<DisplayInfo> activeDisplays(IDisplay& displays)
{
    std::list<DisplayInfo> records;
    displays.getActiveDisplayInfos(records);
    return records;
}

} // namespace

int ListBrandDisplays(std::list<int>& displayIds)
{
    displayIds.clear();
    IDisplay* displays = productDisplays();
    IDdc* ddc = productDdc();
    if (!displays || !ddc)
        return 0;
    for (const DisplayInfo& record : activeDisplays(*displays)) {
        std::list<int> values;
        // A brand display counts only when reading its colour-mode values succeeds; the values
        // themselves are ignored.
        if (IsBrandDisplay(record) && ddc->getVcpValues(record.displayId, kColourModeCode, values))
            displayIds.push_back(record.displayId);
    }
    return static_cast<int>(displayIds.size());
}

void SetDisplayModeAll(DWORD value)
{
    IDisplay* displays = productDisplays();
    IDdc* ddc = productDdc();
    if (!displays || !ddc)
        return;
    std::list<int> targets;
    for (const DisplayInfo& record : activeDisplays(*displays)) {
        if (ColourModesOpen(ddc, record.displayId))
            targets.push_back(record.displayId);
    }
    // With no targets there is no DDC/CI write at all.
    if (!targets.empty())
        ddc->setVcpAll(kColourModeCode, static_cast<int>(value), targets);
}

} // namespace VMK
