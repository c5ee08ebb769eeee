#pragma once
// Dependency tracking of a plug-in: it names the plug-ins it depends on and learns, once, when
// all of them run. Only the plug-in events of the tracked ids are subscribed.
#include "EventListener.h"
#include "IPluginEvent.h"
#include "LockedList.h"
#include "LockedMap.h"
#include "MapLock.h"

#include <atomic>
#include <memory>
#include <vector>

namespace VMK {

class IPlugin;
class IProduct;

class PluginTrack : public IPluginEvent {
public:
    explicit PluginTrack(IProduct* product);
    ~PluginTrack() override;
    PluginTrack(const PluginTrack&) = delete;
    PluginTrack& operator=(const PluginTrack&) = delete;

    // Records the event (updateDependency). Plug-ins override it to go on with checkDependencies.
    void onPluginEvent(int pluginId, int state) override;

    // Tracks each listed plug-in, created and initialised on first request; an id the product
    // has no plug-in for is skipped and never waited for. Replaces the states tracked before.
    void setDependencies(const std::vector<int>& ids);
    // True when `id` is tracked and `state` differs from its recorded state, which it replaces.
    bool updateDependency(int id, int state);
    // True once in the tracker's life: the first time every tracked plug-in is seen running
    // (at once when nothing is tracked). Any thread may call it; only one ever sees true.
    bool checkDependencies();

protected:
    // The subscriptions of the plug-in that owns this tracker; its destruction removes them.
    EventListener& listener() { return *m_listener; }
    // Removes every subscription made through listener(); the owner's destructor calls it first,
    // so that no event reaches a half-destroyed plug-in.
    void dropSubscriptions();

private:
    // A tracked plug-in whose state was not read yet.
    static constexpr int kStateUnknown = -1000;

    // Last known state of each tracked plug-in, by id.
    LockedMap<int, int> m_dependencyStates;
    // The tracked plug-ins (not owned).
    LockedList<IPlugin*> m_trackedPlugins;
    // Subscriptions to the tracked plug-ins' events; null once dropped.
    std::unique_ptr<EventListener> m_listener;
    // 1 once every tracked plug-in was seen running.
    std::atomic<int> m_ready{0};
    // The product that creates the tracked plug-ins and carries their events.
    IProduct* m_trackProduct;
    // Makes each read-and-replace of a recorded state one step, so that a state read while
    // subscribing never overwrites the newer state an event brought meanwhile.
    MapLock m_recordLock;
};

} // namespace VMK
