#include "BrandMonitors.h"

#include "ProductPlugins.h"

#include <BrandDisplays.h>

namespace VMK {
namespace {

// VCP code of the application enable key, and the two values of the brand's monitors that take
// colour modes from the program.
constexpr int kApplicationKeyCode = 0xC6;
constexpr int kColourModeKeys[] = {0x83, 0x84};

std::list<DisplayInfo> activeDisplays(IDisplay& displays)
{
    std::list<DisplayInfo> records;
    displays.getActiveDisplayInfos(records);
    return records;
}

bool takesColourModes(IDdc& ddc, int displayId)
{
    int type = 0, maximum = 0, current = 0;
    if (!ddc.queryVcp(displayId, kApplicationKeyCode, type, maximum, current))
        return false;
    for (int key : kColourModeKeys) {
        if (current == key)
            return true;
    }
    return false;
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
        if (takesColourModes(*ddc, record.displayId))
            targets.push_back(record.displayId);
    }
    if (!targets.empty())
        ddc->setVcpAll(kColourModeCode, static_cast<int>(value), targets);
}

} // namespace VMK
