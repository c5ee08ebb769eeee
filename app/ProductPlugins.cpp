#include "ProductPlugins.h"

#include "Product.h"

#include <IPlugin.h>

namespace VMK {

IDisplay* productDisplays()
{
    return g_product ? dynamic_cast<IDisplay*>(g_product->getPlugin(kDisplaysPluginId)) : nullptr;
}

IDdc* productDdc()
{
    return g_product ? dynamic_cast<IDdc*>(g_product->getPlugin(kDdcPluginId)) : nullptr;
}

} // namespace VMK
