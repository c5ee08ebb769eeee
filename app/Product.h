#pragma once
// The product of this program: its plug-in builders, the order in which it starts the
// plug-ins, its service and pipe names, its registry key and folders, and the WinEvent hooks
// that turn other processes' window events into system events.
#include "ProductBuilders.h"

#include <ProductBase.h>

#include <windows.h>

#include <string>

namespace VMK {

class Product : public ProductBase {
public:
    // The order in which initialize() registers the builders.
    static constexpr int kBuilderOrder[] = {3, 0, 2, 13, 14, 1, 4, 5, 8, 10, 38};
    // The order in which start() asks for the plug-ins; the ones they depend on are created
    // inside the first initialisation that asks for them.
    static constexpr int kStartOrder[] = {14, 2, 1, 0, 5, 4, 10, 8};

    // `winEventCallback` receives the window events of the other processes; null sets no hooks
    // (tools and tests that watch no other program).
    Product(IApp* app, WINEVENTPROC winEventCallback, ProductBuilders builders = productBuilders());
    // Removes the hooks still set.
    ~Product() override;

    // Created on first request while the product runs; once it stops, only the live ones.
    IPlugin* getPlugin(int id) override;
    // 0 the companion service, 1 its generic request pipe, 2 its desktop-partition pipe.
    std::wstring getServiceName(int which) override;
    // Initialises, creates the plug-ins in the start order and installs the WinEvent hooks.
    bool start() override;
    // Removes the hooks, then terminates.
    void stop() override;
    void initialize() override;
    std::wstring getRegistryPath() override;
    // The base folder, with "\Tavo" for every kind but the program's folder.
    void getFolder(int kind, std::wstring& folder) override;

private:
    void installHooks();
    void removeHooks();
    // One out-of-context hook for the events from `first` to `last` of every other process;
    // a handle already set is kept.
    void installHook(HWINEVENTHOOK& hook, DWORD first, DWORD last);

    WINEVENTPROC m_winEventCallback;      // the hooks' callback
    ProductBuilders m_builders;           // the builders initialize() registers
    bool m_hooksInstalled = false;        // set by start(), cleared by stop()
    HWINEVENTHOOK m_foregroundHook = nullptr;
    HWINEVENTHOOK m_destroyHook = nullptr;
    HWINEVENTHOOK m_createHook = nullptr;
    HWINEVENTHOOK m_locationHook = nullptr;
    HWINEVENTHOOK m_moveSizeHook = nullptr;
};

// The one product of the process, set while the application holds it; every plug-in lookup
// starts from it.
extern Product* g_product;

} // namespace VMK
