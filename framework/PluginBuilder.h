#pragma once
// The factory of one plug-in class, constructed with the product alone; the class gives
// PlugInBase the id under which its builder is registered.
#include "IPlugin.h"
#include "IPluginFactory.h"

#include <functional>
#include <new>

namespace VMK {

template <class Plugin>
class PluginBuilder : public IPluginFactory {
public:
    IPlugin* create(IProduct* product) override
    {
        try {
            return static_cast<IPlugin*>(new Plugin(product));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
};

// Makes a factory on demand, so that a table of builders can be registered more than once.
using PluginFactoryMaker = std::function<IPluginFactory*()>;

template <class Plugin>
PluginFactoryMaker pluginBuilderOf()
{
    return [] { return static_cast<IPluginFactory*>(new PluginBuilder<Plugin>()); };
}

} // namespace VMK
