/*
 * Fires only while holding the lock, so close(), which takes the same lock, returns only after any
 * event in flight has reached the product.
 */
#include "DdcEventGate.h"

#include <IProduct.h>

namespace VMK {

bool DdcEventGate::fireDataEvent(int publisher, DataEventArgs* args)
{
    MapLock::Guard guard(m_lock);
    if (m_product == nullptr)
        return false;
    m_product->fireDataEvent(publisher, args);
    return true;
}

bool DdcEventGate::fireDataEvent(int publisher, DataEventArgs* args, const std::function<bool()>& stillNews)
{
    MapLock::Guard guard(m_lock);
    // stillNews runs under the lock, so close() cannot come between its check and the firing.
    if (m_product == nullptr || !stillNews())
        return false;
    m_product->fireDataEvent(publisher, args);
    return true;
}

void DdcEventGate::close()
{
    MapLock::Guard guard(m_lock);
    m_product = nullptr;
}

} // namespace VMK
