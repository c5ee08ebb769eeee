#include "ProductBuilders.h"

#include <DdcPlugin_Tavo.h>
#include <DisplaysManager_Tavo.h>
#include <PivotPlugin_TAVO.h>

namespace VMK {

ProductBuilders productBuilders()
{
    ProductBuilders builders;
    builders.baseDisplays = pluginBuilderOf<DisplaysManager_Tavo>();
    builders.plugins[kDdcPluginId] = pluginBuilderOf<DdcPlugin_Tavo>();
    builders.plugins[kPivotPluginId] = pluginBuilderOf<PivotPlugin_TAVO>();
    return builders;
}

} // namespace VMK
