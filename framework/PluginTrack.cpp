#include "PluginTrack.h"

#include "IPlugin.h"
#include "IProduct.h"

#include <map>

namespace VMK {

PluginTrack::PluginTrack(IProduct* product)
    : m_listener(std::make_unique<EventListener>()), m_trackProduct(product)
{
}

PluginTrack::~PluginTrack()
{
    dropSubscriptions();
}

void PluginTrack::dropSubscriptions()
{
    std::unique_ptr<EventListener> dropped;
    dropped.swap(m_listener);
}

void PluginTrack::onPluginEvent(int pluginId, int state)
{
    updateDependency(pluginId, state);
}

void PluginTrack::setDependencies(const std::vector<int>& ids)
{
    m_dependencyStates.clear();
    if (!m_trackProduct) {
        return;
    }
    for (int id : ids) {
        IPlugin* plugin = m_trackProduct->getPlugin(id);
        if (!plugin) {
            continue;
        }
        // Subscribe before reading the state: an event fired in between is then recorded, and
        // the state read afterwards only fills in a dependency no event has reported yet.
        {
            MapLock::Guard guard(m_recordLock);
            m_dependencyStates.set(id, kStateUnknown);
        }
        if (m_listener) {
            m_listener->subscribe(m_trackProduct, kPluginEventKind, id, static_cast<IPluginEvent*>(this));
        }
        m_trackedPlugins.append(plugin);
        const int state = plugin->getState();
        MapLock::Guard guard(m_recordLock);
        int recorded = kStateUnknown;
        if (m_dependencyStates.get(id, recorded) && recorded == kStateUnknown) {
            m_dependencyStates.set(id, state);
        }
    }
}

bool PluginTrack::updateDependency(int id, int state)
{
    MapLock::Guard guard(m_recordLock);
    int recorded = kStateUnknown;
    if (!m_dependencyStates.get(id, recorded) || recorded == state) {
        return false;
    }
    m_dependencyStates.set(id, state);
    return true;
}

bool PluginTrack::checkDependencies()
{
    std::map<int, int> states;
    m_dependencyStates.copyTo(states);
    for (const auto& [id, state] : states) {
        if (state != kPluginRunning) {
            return false;
        }
    }
    return m_ready.exchange(1) == 0;
}

} // namespace VMK
