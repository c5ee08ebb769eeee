/*
 * Dispatches data, system and plug-in events to handlers kept per id in three registries, each a
 * set of typed handler pointers. Every add, remove, clear and dispatch holds dispatchLock_. A
 * removal bumps removals_, so a dispatch that sees the count change rereads the current set and
 * skips handlers that left during it. Handlers added during a dispatch are not called by it, since
 * it walks its own copy. Listener kinds other than the three known constants are ignored.
 */
#include "EventAggregator.h"

#include <algorithm>

namespace VMK {

template <typename Handler, typename Call>
void EventAggregator::fire(Registry<Handler>& registry, int id, Call call)
{
    MapLock::Guard dispatch(dispatchLock_);
    std::set<Handler*> handlers;
    // When no set is registered under the id, there is nothing to call.
    if (!registry.get(id, handlers)) {
        return;
    }
    // Handlers that are still subscribed: the copy until something is removed, then the
    // registry's current set.
    const std::set<Handler*>* live = &handlers;
    std::set<Handler*> current;
    unsigned removalsSeen = removals_;
    for (Handler* handler : handlers) {
        // A removal from any registry or id bumps the counter, so the set is reread even when this
        // id's set did not change.
        if (removals_ != removalsSeen) {
            removalsSeen = removals_;
            current.clear();
            registry.get(id, current);
            live = &current;
        }
        // Example: handlers A and B are copied, and A's call removes B. The count changes, the
        // reread set lacks B, and B is skipped.
        if (live->count(handler) != 0) {
            call(handler);
        }
    }
}

template <typename Handler>
void EventAggregator::add(Registry<Handler>& registry, int id, IEvent* handler)
{
    // A handler that does not implement this registry's interface is silently not added.
    auto* typed = dynamic_cast<Handler*>(handler);
    if (typed == nullptr) {
        return;
    }
    MapLock::Guard dispatch(dispatchLock_);
    std::set<Handler*> handlers;
    registry.get(id, handlers);
    // A duplicate subscription leaves the set and the registry untouched.
    if (handlers.insert(typed).second) {
        registry.set(id, handlers);
    }
}

template <typename Handler>
void EventAggregator::remove(Registry<Handler>& registry, int id, IEvent* handler)
{
    if (handler == nullptr) {
        return;
    }
    MapLock::Guard dispatch(dispatchLock_);
    std::set<Handler*> handlers;
    if (!registry.get(id, handlers)) {
        return;
    }
    // A subscriber that leaves from a member's destructor is already partly destroyed, and the
    // run-time cast no longer finds the interface; then the entry is found by the address it
    // was subscribed with. Either way the handler is only compared, never called.
    auto entry = handlers.find(dynamic_cast<Handler*>(handler));
    if (entry == handlers.end()) {
        entry = std::find_if(handlers.begin(), handlers.end(),
                             [handler](Handler* subscribed) { return static_cast<IEvent*>(subscribed) == handler; });
    }
    if (entry != handlers.end()) {
        handlers.erase(entry);
        registry.set(id, handlers);
        // The counter moves only when an entry was actually erased, so dispatches reread only
        // then.
        ++removals_;
    }
}

template <typename Handler>
void EventAggregator::clear(Registry<Handler>& registry)
{
    MapLock::Guard dispatch(dispatchLock_);
    registry.clear();
    // A clear counts as a removal, so a running dispatch rereads an empty registry and calls no
    // further handlers.
    ++removals_;
}

void EventAggregator::onDataEvent(int id, DataEventArgs* args)
{
    fire(dataListeners_, id, [&](IDataEvent* handler) { handler->onDataEvent(id, args); });
}

// Both data callbacks use the same registry, so every data subscriber receives both kinds.
void EventAggregator::onDataEvent2(int id, DataEventArgs* args)
{
    fire(dataListeners_, id, [&](IDataEvent* handler) { handler->onDataEvent2(id, args); });
}

void EventAggregator::onSystemEvent(int id, SystemEventArgs* args)
{
    fire(systemListeners_, id, [&](ISystemEvent* handler) { handler->onSystemEvent(id, args); });
}

void EventAggregator::onPluginEvent(int pluginId, int state)
{
    // Plug-in events are keyed by the plug-in's id, and the handler receives its new state.
    fire(pluginListeners_, pluginId, [&](IPluginEvent* handler) { handler->onPluginEvent(pluginId, state); });
}

void EventAggregator::addListener(int kind, int id, IEvent* handler)
{
    switch (kind) {
    case kSystemEventKind:
        add(systemListeners_, id, handler);
        break;
    case kPluginEventKind:
        add(pluginListeners_, id, handler);
        break;
    case kDataEventKind:
        add(dataListeners_, id, handler);
        break;
    default:
        break;
    }
}

void EventAggregator::removeListener(int kind, int id, IEvent* handler)
{
    switch (kind) {
    case kSystemEventKind:
        remove(systemListeners_, id, handler);
        break;
    case kPluginEventKind:
        remove(pluginListeners_, id, handler);
        break;
    case kDataEventKind:
        remove(dataListeners_, id, handler);
        break;
    default:
        break;
    }
}

void EventAggregator::clearDataListeners()
{
    clear(dataListeners_);
}

void EventAggregator::clearSystemListeners()
{
    clear(systemListeners_);
}

void EventAggregator::clearPluginListeners()
{
    clear(pluginListeners_);
}

} // namespace VMK
