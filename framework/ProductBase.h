#pragma once
// The framework part of the product: the event bus, the plug-in registry, the worker thread,
// the job thread on the hidden main window, timers, hotkeys and the presenter. It gates events
// by its state and takes everything down in order at shut-down. The product derives from it and
// adds its builders, start order and names.
#include "EventAggregator.h"
#include "IExecute.h"
#include "IProduct.h"
#include "LockedList.h"
#include "PluginBuilder.h"
#include "ServiceLocator.h"
#include "SettingsStorage.h"
#include "TimerTable.h"
#include "VMKThread.h"
#include "WindowThread.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace VMK {

class IApp;
class IPresenter2;

// Product states.
enum ProductState : int {
    kProductConstructed = -1,
    kProductInitialising = 0,
    kProductRunning = 1,
    kProductStopping = 2,
    kProductStopped = 3,
};

class ProductBase : public IProduct, public IExecute, public SettingsStorage {
public:
    // `displaysBuilder` (may be empty) makes the builder that initialize() registers under 3.
    ProductBase(IApp* app, PluginFactoryMaker displaysBuilder);
    // Terminates first when the product still runs; then kills the timers still set.
    ~ProductBase() override;
    ProductBase(const ProductBase&) = delete;
    ProductBase& operator=(const ProductBase&) = delete;

    int getState() override;
    // Empty: the product names its services.
    std::wstring getServiceName(int which) override;
    IPlugin* findPlugin(int id) override;
    // Nothing while stopping or stopped. System event 16 (WM_TIMER) runs the timer of the
    // message's wParam and reaches no subscriber.
    void fireSystemEvent(int id, SystemEventArgs* args) override;
    // Nothing while stopping or stopped.
    void fireDataEvent(int id, DataEventArgs* args) override;
    void fireDataEvent2(int id, DataEventArgs* args) override;
    // In every state, so that the shut-down's plug-in events reach the dependants.
    void firePluginEvent(int pluginId, int state) override;
    // Keeps the presenter's IPresenter2 (none when it has no such interface).
    void setPresenter(Object* presenter) override;
    void clearPresenter() override;
    // A hotkey of the hidden main window; an id registered before is unregistered first.
    bool registerHotkey(int id, UINT modifiers, UINT virtualKey) override;
    bool unregisterHotkey(int id) override;
    // Formats and discards: the product keeps no log of its own.
    void log(const wchar_t* format, ...) override;
    IApp* getApp() override;
    // Ignored while stopping or stopped and for a null handler.
    void addListener(int kind, int id, IEvent* handler) override;
    void removeListener(int kind, int id, IEvent* handler) override;

    // Stops and deletes every plug-in and the job threads; the product ends in state 3.
    virtual void terminate();
    // Makes the registry, the bus, the worker and the window's job thread; the product ends in
    // state 1 with no plug-in created yet.
    virtual void initialize();

    bool runOnUiThread(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode) override;
    bool runOnWorker(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode) override;
    bool runOnThread(IVMKThread* thread, std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token,
                     int mode) override;
    bool runDetached(std::shared_ptr<IVMKJob>* job) override;
    bool startTimer(UINT timerId, UINT intervalMs, bool repeat, std::shared_ptr<IVMKJob>* job,
                    TimerToken* token) override;
    bool withPresenter(Object* presenter, const std::function<void(IPresenter2*)>& function) override;

protected:
    // The plug-in registry; null before initialize().
    ServiceLocator* locator() const noexcept { return m_locator.get(); }
    // The hidden main window, asked of the application; null without one.
    HWND hiddenWindow();

private:
    // Posts `job` on `thread` with `mode`; true when an operation was queued or run.
    static bool post(IVMKThread* thread, std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token,
                     int mode);
    static unsigned __stdcall detachedMain(void* delegate);
    // Runs the timer that WM_TIMER `id` belongs to, on the calling (main) thread.
    void runTimer(UINT id);
    // Steps of terminate().
    void stopPlugins(const std::map<int, IPlugin*>& plugins);
    void stopWorker();
    void unregisterHotkeys();

    std::shared_ptr<VMKThread> worker() const;
    std::shared_ptr<WindowThread> uiThread() const;

    IApp* m_app;                                // not owned
    PluginFactoryMaker m_displaysBuilder;       // the base's builder of plug-in 3
    std::unique_ptr<ServiceLocator> m_locator;  // builders and live plug-ins
    std::unique_ptr<EventAggregator> m_bus;     // the event bus
    // The job thread on the hidden main window and the worker; shared with the callers that are
    // posting to them, so that a shut-down on another thread never frees one under them.
    std::shared_ptr<WindowThread> m_uiThread;
    std::shared_ptr<VMKThread> m_worker;
    mutable MapLock m_threadLock;               // guards m_uiThread and m_worker (the pointers only)
    std::shared_ptr<TimerTable> m_timers;       // running timers and the id counter
    mutable MapLock m_presenterLock;            // guards m_presenter across its use
    IPresenter2* m_presenter = nullptr;         // not owned
    LockedList<int> m_hotkeys;                  // ids registered on the hidden main window
    std::atomic<int> m_state{kProductConstructed}; // ProductState
};

} // namespace VMK
