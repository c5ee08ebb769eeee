/*
 * A product whose only working part is its event bus. Each fire call goes to the matching handler
 * on `bus`, and listener registration goes to `bus` too. Every other call returns a fixed answer:
 * no plug-ins, no app, empty names, and hotkey registration that fails.
 */
#pragma once
// A product that offers only its event bus: enough for subscribers and their EventListener.
#include <EventAggregator.h>
#include <IProduct.h>

namespace test {

class BusProduct : public VMK::IProduct {
public:
    // Public, so tests can reach the aggregator directly as well as through the product.
    VMK::EventAggregator bus;

    int getState() override { return 1; }
    VMK::IPlugin* getPlugin(int) override { return nullptr; }
    VMK::IPlugin* findPlugin(int) override { return nullptr; }
    std::wstring getServiceName(int) override { return {}; }
    // Start reports success without doing anything, and stop does nothing.
    bool start() override { return true; }
    void stop() override {}
    void fireSystemEvent(int id, VMK::SystemEventArgs* args) override { bus.onSystemEvent(id, args); }
    void fireDataEvent(int id, VMK::DataEventArgs* args) override { bus.onDataEvent(id, args); }
    void fireDataEvent2(int id, VMK::DataEventArgs* args) override { bus.onDataEvent2(id, args); }
    void firePluginEvent(int id, int state) override { bus.onPluginEvent(id, state); }
    void setPresenter(VMK::Object*) override {}
    void clearPresenter() override {}
    // Hotkey registration and removal both report failure.
    bool registerHotkey(int, UINT, UINT) override { return false; }
    bool unregisterHotkey(int) override { return false; }
    void log(const wchar_t*, ...) override {}
    VMK::IApp* getApp() override { return nullptr; }
    void addListener(int kind, int id, VMK::IEvent* handler) override { bus.addListener(kind, id, handler); }
    void removeListener(int kind, int id, VMK::IEvent* handler) override { bus.removeListener(kind, id, handler); }
};

} // namespace test
