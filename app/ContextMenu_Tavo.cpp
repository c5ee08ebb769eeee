/*
 * Connects the brand's context-menu plug-in to the preferences and DDC/CI plug-ins. init reads the
 * starting preference and subscribes to both. The handlers turn preference changes, colour-mode
 * VCP changes and other data events into queued refreshes through update().
 */
#include "ContextMenu_Tavo.h"

#include "BrandMonitors.h"
#include "ContextMenuBuilder_Tavo.h"

#include <ColorUtilityServices.h>
#include <DataEventArgs.h>
#include <IProduct.h>
#include <VcpEventArgs.h>

namespace VMK {
namespace {

constexpr const wchar_t* kContextMenuKey = L"context_menu";

} // namespace

ContextMenu_Tavo::ContextMenu_Tavo(IProduct* product)
    : ContextMenuPlugin2(product, new ContextMenuBuilder_Tavo(product))
{
}

void ContextMenu_Tavo::init()
{
    if (product())
        setPreferences(dynamic_cast<IPreference*>(product()->getPlugin(kPreferencePluginId)));
    // A missing preferences plug-in counts as switched on, so the full menu is built by default.
    setEnabled(!preferences() || preferences()->getContextMenu());
    setDependencies({kPreferencePluginId, kDdcPluginId});
    listener().subscribe(product(), kPreferencePluginId, static_cast<IDataEvent*>(this));
    listener().subscribe(product(), kDdcPluginId, static_cast<IDataEvent*>(this));
}

void ContextMenu_Tavo::onPluginEvent(int pluginId, int state)
{
    updateDependency(pluginId, state);
    if (pluginId == kDdcPluginId && state == kPluginRunning)
        rebuild();
}

void ContextMenu_Tavo::onDataEvent(int id, DataEventArgs* args)
{
    if (id == kPreferencePluginId && args && args->key == kContextMenuKey) {
        const bool switchedOn = !preferences() || preferences()->getContextMenu();
        // Only a real change queues a refresh. Setting the flag before update() lets the worker's
        // refresh read the new state.
        if (switchedOn != enabled()) {
            setEnabled(switchedOn);
            update();
        }
        return;
    }
    if (id == kDdcPluginId) {
        // While the menu is off, a colour-mode change returns without a refresh, because the
        // header-only block shows no modes. Other DDC/CI events fall through to update().
        if (auto* vcp = dynamic_cast<VcpEventArgs*>(args); vcp && vcp->code == kColourModeCode) {
            if (enabled())
                rebuild();
            return;
        }
    }
    update();
}

void ContextMenu_Tavo::rebuild()
{
    update();
}

} // namespace VMK
