#pragma once
// The event bus: one registry per event kind, from event id to the handlers subscribed to it.
// Delivery and every (un)subscription run under one dispatch lock, so events fired on different
// threads reach their handlers one at a time. The lock is re-entrant: a handler may fire,
// subscribe or unsubscribe on its own thread, but must not wait for another thread that may do
// so.
#include "IDataEvent.h"
#include "IPluginEvent.h"
#include "ISystemEvent.h"
#include "LockedMap.h"
#include "MapLock.h"

#include <set>

namespace VMK {

class EventAggregator : public IDataEvent, public ISystemEvent, public IPluginEvent {
public:
    EventAggregator() = default;
    ~EventAggregator() override = default;
    EventAggregator(const EventAggregator&) = delete;
    EventAggregator& operator=(const EventAggregator&) = delete;

    // Firing: every handler subscribed to the kind and id, once each, in ascending handler
    // address, on the calling thread. A handler unsubscribed while the event is being delivered
    // (by an earlier handler, or by its owner's destruction) is not called any more; one
    // subscribed meanwhile is called from the next event on.
    void onDataEvent(int id, DataEventArgs* args) override;
    void onDataEvent2(int id, DataEventArgs* args) override;
    void onSystemEvent(int id, SystemEventArgs* args) override;
    void onPluginEvent(int pluginId, int state) override;

    // Subscribes `handler`, which must implement the kind's interface (EventKind); a handler
    // that does not, or an unknown kind, subscribes nothing. Subscribing twice is subscribing
    // once.
    void addListener(int kind, int id, IEvent* handler);
    // Undoes addListener however often it was called for the same kind, id and handler.
    void removeListener(int kind, int id, IEvent* handler);

    // Drop every subscription of one kind (the product's shut-down).
    void clearDataListeners();
    void clearSystemListeners();
    void clearPluginListeners();

private:
    template <typename Handler>
    using Registry = LockedMap<int, std::set<Handler*>>;

    template <typename Handler, typename Call>
    void fire(Registry<Handler>& registry, int id, Call call);
    template <typename Handler>
    void add(Registry<Handler>& registry, int id, IEvent* handler);
    template <typename Handler>
    void remove(Registry<Handler>& registry, int id, IEvent* handler);
    template <typename Handler>
    void clear(Registry<Handler>& registry);

    // Data-event handlers by publisher id.
    Registry<IDataEvent> dataListeners_;
    // Plug-in-event handlers by plug-in id.
    Registry<IPluginEvent> pluginListeners_;
    // System-event handlers by system event number.
    Registry<ISystemEvent> systemListeners_;
    // Serialises delivery and (un)subscription.
    MapLock dispatchLock_;
    // Counts removals; a delivery in progress re-reads the registry when it changed, so that it
    // never calls a handler that has left. Changed and read only under dispatchLock_.
    unsigned removals_ = 0;
};

} // namespace VMK
