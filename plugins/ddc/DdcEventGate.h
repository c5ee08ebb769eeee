#pragma once
// The way out for data events fired from threads the DDC/CI plug-in does not wait for (the
// refresh's own threads): they fire through the gate, which the plug-in closes before it goes,
// so a late event never reaches a product or plug-in that is being torn down. Shared by the
// plug-in and the jobs it starts.
#include <MapLock.h>

#include <functional>

namespace VMK {

class DataEventArgs;
class IProduct;

class DdcEventGate {
public:
    explicit DdcEventGate(IProduct* product) : m_product(product) {}
    DdcEventGate(const DdcEventGate&) = delete;
    DdcEventGate& operator=(const DdcEventGate&) = delete;

    // Fires the data event as `publisher` while the gate is open; false once it is closed.
    bool fireDataEvent(int publisher, DataEventArgs* args);
    // The same, only when `stillNews` (asked under the gate, where the plug-in is still there)
    // agrees; false also when it does not.
    bool fireDataEvent(int publisher, DataEventArgs* args, const std::function<bool()>& stillNews);
    // Waits for an event being fired, then lets none through any more.
    void close();

private:
    MapLock m_lock;      // held while an event is fired and while closing
    IProduct* m_product; // null once closed; not owned
};

} // namespace VMK
