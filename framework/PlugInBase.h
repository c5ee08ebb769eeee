#pragma once
// The common base of the plug-ins: id, state, use count and dependency tracking.
//
// The start pattern plug-ins build on it: in init(), enterState(0), setDependencies() with the
// ids needed, subscribe the system and data events wanted, then checkDependencies(); in the
// onPluginEvent() override, updateDependency() and checkDependencies() again. The first time
// checkDependencies() answers true, start the work; when it is done, enterState(1).
#include "IDataEvent.h"
#include "IPlugin.h"
#include "ISystemEvent.h"
#include "PluginTrack.h"

#include <atomic>
#include <string>

namespace VMK {

class IProduct;

class PlugInBase : public PluginTrack, public ISystemEvent, public IDataEvent, public IPlugin {
public:
    PlugInBase(IProduct* product, int id);
    // Removes the plug-in's subscriptions before anything else goes.
    ~PlugInBase() override;

    // The plug-in's display name; false when it has none.
    virtual bool getName(std::wstring& name);
    // Called by the product's shut-down: state 2 with its event, shutdown(), state 3 with its event.
    virtual void stop();

    // Events the plug-in did not subscribe are never delivered; the defaults ignore them.
    void onSystemEvent(int id, SystemEventArgs* args) override;
    void onDataEvent(int id, DataEventArgs* args) override;
    void onDataEvent2(int id, DataEventArgs* args) override;

    int getId() override;
    // Enters state 1 without an event; plug-ins with a start of their own override it.
    void init() override;
    int getState() override;
    void addRef() override;
    void release() override;
    void shutdown() override;

protected:
    // Moves to `state` and fires its plug-in event when that changed the state. True when it did.
    bool enterState(int state);
    // Moves to `state` without an event; returns the state before.
    int exchangeState(int state);

    IProduct* product() const noexcept { return m_product; }

private:
    std::atomic<int> m_useCount{0}; // addRef/release
    IProduct* m_product;            // the owning product; not owned
    int m_id;                       // PluginId
    std::atomic<int> m_state{kPluginCreated}; // PluginState
};

} // namespace VMK
