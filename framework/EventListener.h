#pragma once
// A subscriber's record of its subscriptions on the product's bus. Make it a member of the
// subscriber: its destruction removes every subscription still listed, so the bus never keeps
// a handler whose owner is gone.
#include "IDataEvent.h"
#include "IPluginEvent.h"
#include "ISystemEvent.h"
#include "MapLock.h"

#include <list>
#include <type_traits>

namespace VMK {

class IProduct;

class EventListener {
public:
    EventListener() = default;
    ~EventListener();
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    // Subscribes `handler` to the events of `kind` (EventKind) and `id` through the product
    // remembered from the first call (`product` is remembered when none is yet).
    void subscribe(IProduct* product, int kind, int id, IEvent* handler);
    // Unsubscribes it and forgets the first matching entry.
    void unsubscribe(IProduct* product, int kind, int id, IEvent* handler);

    // The kind follows from the handler type: IDataEvent, ISystemEvent or IPluginEvent. Any
    // other type subscribes nothing.
    template <typename T>
    void subscribe(IProduct* product, int id, T* handler)
    {
        if constexpr (kindOf<T>() >= 0) {
            subscribe(product, kindOf<T>(), id, static_cast<IEvent*>(handler));
        }
    }

    // Removes every subscription still listed. A subscriber whose handlers are overridden in a
    // derived class calls it first thing in that class's destructor: the member's own
    // destruction comes after the derived part is gone, while the bus could still deliver.
    void unsubscribeAll();

    template <typename T>
    void unsubscribe(IProduct* product, int id, T* handler)
    {
        if constexpr (kindOf<T>() >= 0) {
            unsubscribe(product, kindOf<T>(), id, static_cast<IEvent*>(handler));
        }
    }

private:
    struct Registration {
        int kind;
        int id;
        IEvent* handler;
    };

    template <typename T>
    static constexpr int kindOf()
    {
        if constexpr (std::is_same_v<T, IDataEvent>) {
            return kDataEventKind;
        } else if constexpr (std::is_same_v<T, ISystemEvent>) {
            return kSystemEventKind;
        } else if constexpr (std::is_same_v<T, IPluginEvent>) {
            return kPluginEventKind;
        } else {
            return -1;
        }
    }

    // The product remembered from the first (un)subscription, under lock_.
    IProduct* rememberProduct(IProduct* product);

    // Guards product_ and registrations_; never held while the product is called, because the
    // bus may be delivering an event whose handler subscribes on another thread.
    MapLock lock_;
    // The product through which the subscriptions were made.
    IProduct* product_ = nullptr;
    // Subscriptions still in force, in the order made.
    std::list<Registration> registrations_;
};

} // namespace VMK
