/*
 * Keeps factories and created plug-ins by id under one lock. A plug-in is created by the first
 * getPlugin for its id and reused by every later call.
 */
#include "ServiceLocator.h"

#include "IPlugin.h"
#include "IPluginFactory.h"

namespace VMK {

ServiceLocator::ServiceLocator(IApp* app, IProduct* product) : m_app(app), m_product(product) {}

ServiceLocator::~ServiceLocator()
{
    for (auto& [id, factory] : m_factories) {
        delete factory;
    }
}

void ServiceLocator::registerFactory(int id, IPluginFactory* factory)
{
    IPluginFactory* replaced = nullptr;
    {
        MapLock::Guard guard(m_lock);
        auto [entry, inserted] = m_factories.try_emplace(id, factory);
        if (!inserted) {
            replaced = entry->second;
            entry->second = factory;
        }
    }
    // The old factory is deleted outside the lock; registering the same pointer again keeps it
    // alive.
    if (replaced != factory) {
        delete replaced;
    }
}

bool ServiceLocator::getPlugin(int id, IPlugin** plugin)
{
    if (!plugin) {
        return false;
    }
    *plugin = nullptr;
    // Each false answer below leaves *plugin null, as it was cleared first.
    IPlugin* created = nullptr;
    {
        MapLock::Guard guard(m_lock);
        auto live = m_plugins.find(id);
        if (live != m_plugins.end()) {
            *plugin = live->second;
            return true;
        }
        auto factory = m_factories.find(id);
        if (factory == m_factories.end() || !factory->second) {
            return false;
        }
        // Created under the lock, so two threads asking for the same new id never both create it.
        created = factory->second->create(m_product);
        if (!created) {
            return false;
        }
        m_plugins[id] = created;
    }
    // Stored first: a request for the same id made during the initialisation gets this object.
    created->init();
    *plugin = created;
    return true;
}

IPlugin* ServiceLocator::findPlugin(int id) const
{
    MapLock::Guard guard(m_lock);
    auto live = m_plugins.find(id);
    return live == m_plugins.end() ? nullptr : live->second;
}

std::map<int, IPlugin*> ServiceLocator::livePlugins() const
{
    MapLock::Guard guard(m_lock);
    // Returns a copy taken under the lock, so callers may walk it while plug-ins are added.
    return m_plugins;
}

void ServiceLocator::forgetPlugins()
{
    MapLock::Guard guard(m_lock);
    // Only the pointers are dropped; the plug-ins themselves are not deleted here.
    m_plugins.clear();
}

} // namespace VMK
