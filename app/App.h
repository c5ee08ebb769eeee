#pragma once
// The one application object: the hidden main window's handle, the product it creates and
// destroys, the tray icon, and the translation of window messages and WinEvents into the
// product's system events.
#include "IBrandDisplays.h"
#include "TaskTray.h"

#include <EventListener.h>
#include <IApp.h>
#include <IContextMenu.h>
#include <IDataEvent.h>
#include <IProduct.h>

#include <windows.h>

#include <functional>

namespace VMK {

// How the application makes its product and lets go of it. `create` constructs the product
// for the application (with WinEventHookProc as its hooks' callback) and makes it the
// process-wide product; `forget` clears the process-wide pointer before the product is deleted.
struct ProductFactory {
    std::function<IProduct*(IApp* app)> create;
    std::function<void()> forget;
};

class App : public IApp, public IDataEvent {
public:
    // The first object made becomes the process's application object, which the window
    // procedure and the WinEvent callback reach; later ones only serve a start that ends early.
    explicit App(ProductFactory factory);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The process's application object, or null.
    static App* instance();

    void destroyProduct() override;
    bool getValue(int which, INT_PTR* value) override;
    bool showBalloon(const wchar_t* title, const wchar_t* text, UINT timeoutMs) override;
    void createProduct() override;

    // Preference changes (publisher 4): the shell context menu follows them.
    void onDataEvent(int id, DataEventArgs* args) override;
    void onDataEvent2(int id, DataEventArgs* args) override;

    void setHiddenWindow(HWND window);
    HWND hiddenWindow() const noexcept { return m_hiddenWindow; }
    IProduct* product() const noexcept { return m_product; }
    // The product's shell context menu plug-in; null without a product or that plug-in.
    IContextMenu* contextMenu() const;
    TaskTray& tray() noexcept { return m_tray; }

    // The monitors as the menus and commands see them; null: as without the plug-ins. Not owned.
    void setBrandDisplays(IBrandDisplays* displays);
    IBrandDisplays* brandDisplays() const noexcept { return m_brandDisplays; }

    // Fires the system event a message of the hidden window stands for, when it stands for one.
    void translateWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Fires the system event a WinEvent of another process stands for, when it stands for one.
    void translateWinEvent(DWORD event, HWND window, LONG objectId, LONG childId, DWORD eventThread,
                           DWORD eventTime);

    // Shows the main dialog. Main thread only.
    void showUserInterface();

private:
    HWND m_hiddenWindow = nullptr;  // set by the start-up
    INT_PTR m_reserved = 0;         // what getValue(2) answers
    EventListener m_listener;       // the subscription to publisher 4
    TaskTray m_tray;                // the notification-area icon and its thread
    ProductFactory m_factory;
    IProduct* m_product = nullptr;  // owned while it exists
    IBrandDisplays* m_brandDisplays = nullptr;
    DWORD m_moveSizeStartTick = 0;  // when the last move/size started (WinEvent thread: main)
};

} // namespace VMK
