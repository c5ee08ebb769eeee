#pragma once
// The common base of every event handler on the bus.

namespace VMK {

// The kinds of event the bus carries; a subscription names one kind and one id.
enum EventKind : int {
    kSystemEventKind = 0, // handler ISystemEvent
    kPluginEventKind = 1, // handler IPluginEvent
    kDataEventKind = 2,   // handler IDataEvent
};

class IEvent {
public:
    virtual ~IEvent() = default;
};

} // namespace VMK
