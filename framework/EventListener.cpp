/*
 * Keeps a list of the subscriptions made through one remembered product, and removes those still
 * listed when the listener is destroyed. subscribe and unsubscribe first fix the product under
 * lock_, then call the product without the lock, then update the list under it. unsubscribeAll
 * takes the whole list out under the lock and calls removeListener for each entry afterwards.
 */
#include "EventListener.h"

#include "IProduct.h"

namespace VMK {

EventListener::~EventListener()
{
    unsubscribeAll();
}

void EventListener::unsubscribeAll()
{
    std::list<Registration> remaining;
    IProduct* product = nullptr;
    {
        MapLock::Guard guard(lock_);
        // Swapping empties registrations_ at once, so the removals below run without lock_.
        remaining.swap(registrations_);
        product = product_;
    }
    if (product == nullptr) {
        return;
    }
    for (const Registration& registration : remaining) {
        product->removeListener(registration.kind, registration.id, registration.handler);
    }
}

IProduct* EventListener::rememberProduct(IProduct* product)
{
    MapLock::Guard guard(lock_);
    // The first non-null product wins; a later, different product is ignored and the remembered
    // one is used.
    if (product_ == nullptr) {
        product_ = product;
    }
    return product_;
}

void EventListener::subscribe(IProduct* product, int kind, int id, IEvent* handler)
{
    IProduct* remembered = rememberProduct(product);
    if (remembered == nullptr) {
        return;
    }
    remembered->addListener(kind, id, handler);
    MapLock::Guard guard(lock_);
    registrations_.push_back(Registration{kind, id, handler});
}

void EventListener::unsubscribe(IProduct* product, int kind, int id, IEvent* handler)
{
    IProduct* remembered = rememberProduct(product);
    if (remembered == nullptr) {
        return;
    }
    remembered->removeListener(kind, id, handler);
    MapLock::Guard guard(lock_);
    for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
        // Only the first match is forgotten, so a handler subscribed twice stays listed once.
        if (it->kind == kind && it->id == id && it->handler == handler) {
            registrations_.erase(it);
            break;
        }
    }
}

} // namespace VMK
