#include "ProductBuilders.h"

#include <DdcPlugin.h>
#include <DisplaysManager.h>

namespace VMK {

ProductBuilders productBuilders()
{
    ProductBuilders builders;
    builders.baseDisplays = pluginBuilderOf<DisplaysManager>();
    // The base DDC/CI plug-in, until the brand's variant joins.
    builders.plugins[kDdcPluginId] = pluginBuilderOf<DdcPlugin>();
    return builders;
}

} // namespace VMK
