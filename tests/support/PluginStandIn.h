#pragma once
// The plug-in face of a stand-in: plug-in `Id`, always running, with nothing to start or stop.
#include <IPlugin.h>

namespace test {

template <int Id>
class PluginStandIn : public VMK::IPlugin {
public:
    int getId() override { return Id; }
    void init() override {}
    int getState() override { return VMK::kPluginRunning; }
    void addRef() override {}
    void release() override {}
    void shutdown() override {}
};

} // namespace test
