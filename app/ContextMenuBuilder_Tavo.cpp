#include "ContextMenuBuilder_Tavo.h"

#include "BrandMonitors.h"
#include "ColourModeMenus.h"
#include "ContextMenuBlockFormat.h"
#include "ContextMenuTexts.h"
#include "DisplayUtil_Tavo.h"

#include <BrandDisplays.h>
#include <ColorUtilityServices.h>
#include <IDdc.h>
#include <IDdcMobaTavo.h>
#include <IDisplay.h>
#include <IHdr.h>
#include <IPlugin.h>
#include <IProduct.h>

#include <list>

namespace VMK {
namespace {

bool menuSwitchedOn(IProduct& product)
{
    // The preference is on while it was never set; without the preferences plug-in it stays so.
    auto* preferences = dynamic_cast<IPreference*>(product.getPlugin(kPreferencePluginId));
    return !preferences || preferences->getContextMenu();
}

} // namespace

bool ContextMenuBuilder_Tavo::offersMoba(const Plugins& plugins, int displayId) const
{
    return plugins.moba && plugins.moba->isMobaSupported(displayId);
}

uint32_t ContextMenuBuilder_Tavo::writeModes(const Plugins& plugins, int displayId, bool commercial)
{
    // A mode not read from the monitor yet is checked nowhere: the cache's zeros would
    // otherwise check "Standard". A monitor's own reply always carries the feature's maximum.
    int type = 0, maximum = 0, current = 0;
    const bool known = plugins.ddc->queryVcp(displayId, kColourModeCode, type, maximum, current) && maximum != 0;
    const auto number = static_cast<uint32_t>(plugins.displays->getDisplayIndex(static_cast<DWORD>(displayId)));
    uint32_t written = 0;
    auto write = [&](const ColourModeMenuEntry& mode) {
        const bool checked = known && static_cast<DWORD>(current) == mode.value;
        writeItem(writer(), contextMenuText(mode.textId), checked ? 1 : 0, (number << 16) | mode.command);
        ++written;
    };
    if (commercial) {
        for (const ColourModeMenuEntry& mode : kCommercialMenuModes)
            write(mode);
        return written;
    }
    for (const ColourModeMenuEntry& mode : kStandardMenuModes)
        write(mode);
    if (offersMoba(plugins, displayId))
        write(kMobaMenuMode);
    return written;
}

void ContextMenuBuilder_Tavo::build()
{
    std::lock_guard guard(lock());
    IProduct* product = m_product;
    if (!product)
        return;
    Plugins plugins;
    plugins.displays = dynamic_cast<IDisplay*>(product->getPlugin(kDisplaysPluginId));
    plugins.ddc = dynamic_cast<IDdc*>(product->getPlugin(kDdcPluginId));
    plugins.moba = dynamic_cast<IDdcMobaTavo*>(product->getPlugin(kDdcPluginId));
    plugins.hdr = dynamic_cast<IHdr*>(plugins.displays);
    std::list<DisplayInfo> active;
    if (plugins.displays)
        plugins.displays->getActiveDisplayInfos(active);
    if (!menuSwitchedOn(*product) || CountBrandDisplays(active) == 0 || !plugins.displays || !plugins.ddc) {
        publishEmpty();
        return;
    }

    startBlock();
    std::list<int> displayIds;
    const int count = ListBrandDisplays(displayIds);
    writeHeader(writer(), window(), kMenuTag, 0);
    // Entry counts are those of the records actually written, patched once they are known.
    const size_t topEntries = writePopup(writer(), kTopPopupText, 0);
    writeItem(writer(), contextMenuText(kTuneDisplayTextId), 0, kShowInterfaceCommand);
    uint32_t topWritten = 1;
    if (count > 0) {
        writeSeparator(writer());
        ++topWritten;
        for (int displayId : displayIds) {
            const bool commercial = IsCommercialDisplay(static_cast<DWORD>(displayId));
            if (plugins.hdr && plugins.hdr->isHdrEnabled(static_cast<DWORD>(displayId)))
                continue;
            if (count == 1) {
                topWritten += writeModes(plugins, displayId, commercial);
                continue;
            }
            std::wstring name;
            DisplayUtil_Tavo(plugins.displays).displayName(static_cast<DWORD>(displayId), name);
            const size_t entries = writePopup(writer(), name, 0);
            patchEntries(writer(), entries, writeModes(plugins, displayId, commercial));
            ++topWritten;
        }
    }
    patchEntries(writer(), topEntries, topWritten);
    publishBlock(ContextMenuBlock::kBlockName);
}

} // namespace VMK
