/*
 * Hosts the displays plug-in alone in a ProductBase, built with the given builder or, when that is
 * empty, the base DisplaysManager's. start() and stop() map onto initialize() and terminate().
 */
#include "DisplaysOnlyProduct.h"

#include "DisplaysManager.h"

#include <PluginBuilder.h>
#include <ProductKey.h>

namespace VMK {

DisplaysOnlyProduct::DisplaysOnlyProduct(IApp* app, PluginFactoryMaker displaysBuilder)
    : ProductBase(app, displaysBuilder ? std::move(displaysBuilder) : pluginBuilderOf<DisplaysManager>())
{
}

IPlugin* DisplaysOnlyProduct::getPlugin(int id)
{
    IPlugin* plugin = nullptr;
    // Null when there is no locator or the id is unknown.
    return locator() && locator()->getPlugin(id, &plugin) ? plugin : nullptr;
}

bool DisplaysOnlyProduct::start()
{
    initialize();
    // Reports success whatever initialize() did.
    return true;
}

void DisplaysOnlyProduct::stop()
{
    terminate();
}

std::wstring DisplaysOnlyProduct::getRegistryPath()
{
    return kProductKey;
}

} // namespace VMK
