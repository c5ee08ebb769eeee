#pragma once
// Handler of plug-in events: the plug-in `pluginId` entered `state` (0 starting, 1 running,
// 2 stopping, 3 stopped).
#include "IEvent.h"

namespace VMK {

class IPluginEvent : public IEvent {
public:
    virtual void onPluginEvent(int pluginId, int state) = 0;
};

} // namespace VMK
