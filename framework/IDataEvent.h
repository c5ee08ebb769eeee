#pragma once
// Handler of data events: a plug-in's data changed. The id is the publisher's plug-in id, or -2
// for a broadcast that page script makes.
#include "IEvent.h"

namespace VMK {

class DataEventArgs;

class IDataEvent : public IEvent {
public:
    // The publisher owns `args` and destroys it after the call: copy what you keep.
    virtual void onDataEvent(int id, DataEventArgs* args) = 0;
    virtual void onDataEvent2(int id, DataEventArgs* args) = 0;
};

} // namespace VMK
