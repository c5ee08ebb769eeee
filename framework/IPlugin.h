#pragma once
// A plug-in: one feature of the system, created by the product on first request, initialised
// once, stopped and deleted at shut-down. Other code reaches a feature by asking the product for
// the plug-in's id and casting the IPlugin to the feature's interface.

namespace VMK {

// Plug-in ids: the key of every lookup and the publisher id of every data event.
enum PluginId : int {
    kAppSyncPluginId = 0,
    kPartitionPluginId = 1,
    kDdcPluginId = 2,
    kDisplaysPluginId = 3,
    kPreferencePluginId = 4,
    kPresetPluginId = 5,
    kPivotPluginId = 8,
    kContextMenuPluginId = 10,
    kServicePluginId = 13,
    kGammaPluginId = 14,
    kSystemUtilitiesPluginId = 38,
};

// Plug-in states, also the argument of plug-in events.
enum PluginState : int {
    kPluginCreated = -1,
    kPluginStarting = 0,
    kPluginRunning = 1,
    kPluginStopping = 2,
    kPluginStopped = 3,
};

class IPlugin {
public:
    virtual ~IPlugin() = default;
    virtual int getId() = 0;
    // Called exactly once, right after creation, by the registry that created the plug-in.
    virtual void init() = 0;
    // PluginState.
    virtual int getState() = 0;
    // A use count; nothing is deleted when it reaches zero: the product owns its plug-ins.
    virtual void addRef() = 0;
    virtual void release() = 0;
    // The plug-in's own teardown, called once during the product's shut-down.
    virtual void shutdown() = 0;
};

} // namespace VMK
