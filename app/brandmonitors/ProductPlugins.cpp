#include "ProductPlugins.h"

#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>

namespace VMK {
namespace {

// The product is also the process's job dispatcher, which every library can reach.
IProduct* product()
{
    return dynamic_cast<IProduct*>(g_dispatcher);
}

} // namespace

IDisplay* productDisplays()
{
    IProduct* current = product();
    return current ? dynamic_cast<IDisplay*>(current->getPlugin(kDisplaysPluginId)) : nullptr;
}

IDdc* productDdc()
{
    IProduct* current = product();
    return current ? dynamic_cast<IDdc*>(current->getPlugin(kDdcPluginId)) : nullptr;
}

} // namespace VMK
