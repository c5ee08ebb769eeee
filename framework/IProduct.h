#pragma once
// The product as plug-ins, the application and the user interface see it: plug-in lookup,
// events, hotkeys, the presenter, start and stop. ProductBase implements it.
#include <windows.h>

#include <string>

namespace VMK {

class DataEventArgs;
class IApp;
class IEvent;
class IPlugin;
class Object;
class SystemEventArgs;

class IProduct {
public:
    virtual ~IProduct() = default;

    // -1 constructed, 0 initialising, 1 running, 2 stopping, 3 stopped.
    virtual int getState() = 0;
    // The plug-in with this id, created and initialised on first request; null when there is
    // none. Cast the result to the feature's interface.
    virtual IPlugin* getPlugin(int id) = 0;
    // The plug-in with this id when it has been created already; never creates one.
    virtual IPlugin* findPlugin(int id) = 0;
    // 0 the companion service, 1 and 2 its request pipes; empty for anything else.
    virtual std::wstring getServiceName(int which) = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual void fireSystemEvent(int id, SystemEventArgs* args) = 0;
    virtual void fireDataEvent(int id, DataEventArgs* args) = 0;
    virtual void fireDataEvent2(int id, DataEventArgs* args) = 0;
    virtual void firePluginEvent(int pluginId, int state) = 0;
    virtual void setPresenter(Object* presenter) = 0;
    virtual void clearPresenter() = 0;
    virtual bool registerHotkey(int id, UINT modifiers, UINT virtualKey) = 0;
    virtual bool unregisterHotkey(int id) = 0;
    virtual void log(const wchar_t* format, ...) = 0;
    virtual IApp* getApp() = 0;
    // Subscribe and unsubscribe a handler on the product's event bus (EventKind).
    virtual void addListener(int kind, int id, IEvent* handler) = 0;
    virtual void removeListener(int kind, int id, IEvent* handler) = 0;
};

} // namespace VMK
