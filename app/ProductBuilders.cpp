#include "ProductBuilders.h"

#include "ContextMenu_Tavo.h"

#include <DdcPlugin.h>
#include <DisplaysManager_Tavo.h>
#include <PivotPlugin_TAVO.h>

namespace VMK {

ProductBuilders productBuilders()
{
    ProductBuilders builders;
    builders.baseDisplays = pluginBuilderOf<DisplaysManager_Tavo>();
    // The base DDC/CI plug-in, until the brand's variant joins.
    builders.plugins[kDdcPluginId] = pluginBuilderOf<DdcPlugin>();
    builders.plugins[kPivotPluginId] = pluginBuilderOf<PivotPlugin_TAVO>();
    builders.plugins[kContextMenuPluginId] = pluginBuilderOf<ContextMenu_Tavo>();
    return builders;
}

} // namespace VMK
