/*
 * Finds the displays plug-in through the process's product, reads the display's record and passes
 * it to DetectCommercialDisplay; any missing link gives false.
 */
#include "CommercialDisplay.h"

#include "IDisplay.h"

#include <BrandDisplays.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>

namespace VMK {

bool IsCommercialDisplay(DWORD display)
{
    auto* product = dynamic_cast<IProduct*>(g_dispatcher);
    auto* displays = product != nullptr ? dynamic_cast<IDisplay*>(product->getPlugin(kDisplaysPluginId)) : nullptr;
    DisplayInfo record;
    return displays && displays->getDisplayInfo(display, record) && DetectCommercialDisplay(record);
}

} // namespace VMK
