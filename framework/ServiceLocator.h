#pragma once
// The plug-in registry: the builders and the live plug-ins by id. Any thread may ask for a
// plug-in; each id is created once.
#include "MapLock.h"

#include <map>

namespace VMK {

class IApp;
class IPlugin;
class IPluginFactory;
class IProduct;

class ServiceLocator {
public:
    ServiceLocator(IApp* app, IProduct* product);
    // Deletes every factory and forgets the plug-ins (the product deletes those).
    ~ServiceLocator();
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;

    // Takes ownership of `factory`; one already registered under `id` is deleted.
    void registerFactory(int id, IPluginFactory* factory);
    // The plug-in of `id`: the live one, or a new one created with the product, stored and
    // then initialised. False with a null `plugin` when there is no factory or creation failed.
    // A request made while the plug-in initialises, from any thread, gets the same object.
    bool getPlugin(int id, IPlugin** plugin);

    // The live plug-in of `id` without creating one; null when there is none.
    IPlugin* findPlugin(int id) const;
    // A copy of the live plug-ins, in ascending id order.
    std::map<int, IPlugin*> livePlugins() const;
    // Forgets every live plug-in (after the product deleted them).
    void forgetPlugins();

private:
    // Guards both maps. Held while a plug-in is constructed and stored, never while it
    // initialises, so initialisations may wait for threads that ask for plug-ins.
    mutable MapLock m_lock;
    std::map<int, IPluginFactory*> m_factories; // owned
    std::map<int, IPlugin*> m_plugins;          // not owned
    IApp* m_app;                                // the application the plug-ins belong to
    IProduct* m_product;                        // handed to every factory
};

} // namespace VMK
