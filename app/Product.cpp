/*
 * Specialises the base product. initialize registers the builders present in m_builders, in
 * kBuilderOrder. start then requests the plug-ins in kStartOrder so that each one exists, and
 * installs the WinEvent hooks; stop removes the hooks before terminating. getPlugin creates
 * plug-ins on request until the product starts stopping, and from then on only finds existing
 * ones.
 */
#include "Product.h"

#include <KnownFolders.h>

namespace VMK {

Product* g_product = nullptr;

Product::Product(IApp* app, WINEVENTPROC winEventCallback, ProductBuilders builders)
    : ProductBase(app, builders.baseDisplays), m_winEventCallback(winEventCallback), m_builders(std::move(builders))
{
}

Product::~Product()
{
    removeHooks();
}

IPlugin* Product::getPlugin(int id)
{
    if (!locator()) {
        return nullptr;
    }
    // A plug-in created once the shut-down began would never be stopped or deleted.
    const int state = getState();
    if (state == kProductStopping || state == kProductStopped) {
        return locator()->findPlugin(id);
    }
    IPlugin* plugin = nullptr;
    // This locator call is the path that creates the plug-in; a false result gives null.
    if (!locator()->getPlugin(id, &plugin)) {
        return nullptr;
    }
    return plugin;
}

std::wstring Product::getServiceName(int which)
{
    switch (which) {
    case 0:
        return L"TAVOMonovueService";
    case 1:
        return L"\\\\.\\pipe\\TAVOMonovue_REQ_GENERIC_Service";
    case 2:
        return L"\\\\.\\pipe\\TAVOMonovue_DesktopPartition_Service";
    default:
        return {};
    }
}

bool Product::start()
{
    initialize();
    for (int id : kStartOrder) {
        // The result is discarded: the call only makes the plug-in, and the ones its
        // initialisation asks for, exist before the hooks are set.
        getPlugin(id);
    }
    installHooks();
    return true;
}

void Product::stop()
{
    removeHooks();
    terminate();
}

void Product::initialize()
{
    ProductBase::initialize();
    for (int id : kBuilderOrder) {
        auto builder = m_builders.plugins.find(id);
        // An id with no builder, or with an empty builder function, is skipped, so that plug-in is
        // never registered.
        if (builder != m_builders.plugins.end() && builder->second) {
            locator()->registerFactory(id, builder->second());
        }
    }
}

std::wstring Product::getRegistryPath()
{
    return L"Software\\Vellmark\\TAVO Monovue";
}

void Product::getFolder(int kind, std::wstring& folder)
{
    ProductBase::getFolder(kind, folder);
    // Only a non-empty base path gets the suffix; the common-data and shared kinds go through the
    // shared chain.
    if (kind != kProgramFolder && !folder.empty()) {
        const bool shared = kind == kCommonDataFolder || kind == kSharedFolder;
        folder = shared ? sharedFolderChain(folder, {L"Tavo"}) : folderChain(folder, {L"Tavo"});
    }
}

void Product::installHooks()
{
    // Without a callback the product follows no other program's windows.
    if (m_hooksInstalled || m_winEventCallback == nullptr) {
        return;
    }
    installHook(m_foregroundHook, EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND);
    installHook(m_destroyHook, EVENT_OBJECT_DESTROY, EVENT_OBJECT_DESTROY);
    installHook(m_createHook, EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE);
    installHook(m_locationHook, EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE);
    installHook(m_moveSizeHook, EVENT_SYSTEM_MOVESIZESTART, EVENT_SYSTEM_MOVESIZEEND);
    m_hooksInstalled = true;
}

void Product::installHook(HWINEVENTHOOK& hook, DWORD first, DWORD last)
{
    if (hook) {
        return;
    }
    // WINEVENT_SKIPOWNPROCESS leaves out this program's own windows. With WINEVENT_OUTOFCONTEXT
    // the callback runs in this process, on the thread that set the hook, and that thread needs a
    // message loop.
    hook = SetWinEventHook(first, last, nullptr, m_winEventCallback, 0, 0,
                           WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (!hook) {
        OutputDebugStringW(L"VMK: a WinEvent hook could not be set\n");
    }
}

void Product::removeHooks()
{
    // Returns unless installHooks finished, so the destructor's call after stop() does nothing.
    if (!m_hooksInstalled) {
        return;
    }
    for (HWINEVENTHOOK* hook : {&m_foregroundHook, &m_destroyHook, &m_createHook, &m_locationHook, &m_moveSizeHook}) {
        // Each handle is cleared even when unhooking fails, so a later installHook sets a fresh
        // one.
        if (*hook && !UnhookWinEvent(*hook)) {
            OutputDebugStringW(L"VMK: a WinEvent hook could not be removed\n");
        }
        *hook = nullptr;
    }
    m_hooksInstalled = false;
}

} // namespace VMK
