#pragma once
// Handler of system events: window messages and WinEvents turned into numbers (SystemEventId).
#include "IEvent.h"

namespace VMK {

class SystemEventArgs;

class ISystemEvent : public IEvent {
public:
    // The firing code owns `args` (usually on its stack): copy what you keep.
    virtual void onSystemEvent(int id, SystemEventArgs* args) = 0;
};

} // namespace VMK
