/*
 * The TAVO variant of the application-sync plug-in, with its own action engine and start. The
 * displays plug-in's events become jobs on the plug-in's thread, while DDC/CI VCP changes go
 * straight to the engine on the firing thread. The start waits for the DDC/CI lookup before it
 * switches the store's context and serves the first foreground application.
 */
#include "AppSyncPlugin_TAVO.h"

#include "AppSyncAction_TAVO.h"
#include "AppSyncStore.h"
#include "AppText.h"

#include <AppKeyMonitor.h>
#include <BrandDisplays.h>
#include <DataEventArgs.h>
#include <IDdc.h>
#include <IDdcLookup.h>
#include <IProduct.h>
#include <IVMKThread.h>
#include <MemberFuncJob.h>
#include <VcpEventArgs.h>

#include <tuple>

namespace VMK {
namespace {

// The pause before the DDC/CI plug-in is looked up, the interval of its readiness checks, and the
// pause between entering the running state and announcing it.
constexpr DWORD kSettleMs = 1000;
constexpr DWORD kReadyPollMs = 200;
constexpr DWORD kAnnounceAgainMs = 500;

} // namespace

AppSyncPlugin_TAVO::AppSyncPlugin_TAVO(IProduct* product) : AppSyncPlugin(product) {}

AppSyncPlugin_TAVO::~AppSyncPlugin_TAVO()
{
    dropSubscriptions();
    shutdown();
}

IAppSyncAction* AppSyncPlugin_TAVO::createAction()
{
    return new AppSyncAction_TAVO(product());
}

void AppSyncPlugin_TAVO::onDataEvent(int id, DataEventArgs* args)
{
    if (args == nullptr)
        return;
    if (id == kDisplaysPluginId) {
        if (args->key == L"ConfigChanged") {
            // The context reload has key 0, so it never gives way to a later one. The displays
            // job's key is above 1023, so a newer one replaces any still queued.
            postOwn(0, &AppSyncPlugin_TAVO::loadDisplayContexts);
            postOwn(kDisplaysJob, &AppSyncPlugin_TAVO::onDisplaysChanged);
        } else if (args->key == L"control_disp_changed") {
            postOwn(kDisplaysJob, &AppSyncPlugin_TAVO::onDisplaysChanged);
        }
        return;
    }
    if (id == kDdcPluginId) {
        auto* vcp = dynamic_cast<VcpEventArgs*>(args);
        // Null until the start publishes the engine, so VCP changes that arrive earlier are
        // dropped.
        auto* engine = dynamic_cast<IAppSyncAction_TAVO*>(action());
        if (vcp != nullptr && engine != nullptr)
            engine->onVcpChanged(vcp->display, vcp->code, vcp->current);
        return;
    }
    AppSyncPlugin::onDataEvent(id, args);
}

void AppSyncPlugin_TAVO::postOwn(int key, void (AppSyncPlugin_TAVO::*function)())
{
    postJob(std::make_shared<MemberFuncJob<AppSyncPlugin_TAVO>>(key, function, this), IVMKThread::kPostPriority);
}

bool AppSyncPlugin_TAVO::addAppByPath(const std::wstring& path)
{
    // The desktop's own explorer is never an application of the list.
    if (LowerCaseCopy(path).find(L"explorer.exe") != std::wstring::npos && IsInWindowsFolder(path))
        return false;
    return AppSyncPlugin::addAppByPath(path);
}

bool AppSyncPlugin_TAVO::getActions(int display, std::list<std::wstring>& out)
{
    const bool answer = AppSyncPlugin::getActions(display, out);
    // An empty action list counts as success, whatever the base answered.
    return out.empty() ? true : answer;
}

void AppSyncPlugin_TAVO::requestSave()
{
    AppSyncPlugin::requestSave();
    m_save = false;
}

void AppSyncPlugin_TAVO::selectModeTable(int family)
{
    if (auto* engine = dynamic_cast<AppSyncAction_TAVO*>(action()))
        engine->selectModeTable(family);
}

void AppSyncPlugin_TAVO::readRestoreSettings()
{
    std::wstring restore;
    // A stored value that is not a number parses as 0, which turns restore off.
    if (m_storage != nullptr && m_storage->getString(IStorage::kUserScope, L"en_restore", restore, L"appsync"))
        m_restore = static_cast<int>(std::wcstol(restore.c_str(), nullptr, 10));
    else
        // Off either way (the flag starts at 0); a write the settings refuse is told as the
        // switch's own would be.
        std::ignore = setRestoreEnabled(false);
}

void AppSyncPlugin_TAVO::buildSystemList()
{
    m_systemSet.assign(SystemIgnoreSet(true));
}

void AppSyncPlugin_TAVO::onAppRemoved(const AppID& id)
{
    filterOut(id);
}

void AppSyncPlugin_TAVO::loadDisplayContexts()
{
    Sleep(kSettleMs);
    // Checked after each sleep, so a stop ends the wait. Otherwise readiness is polled every 200
    // ms with no time limit.
    if (m_stopping.load())
        return;
    IDdcLookup* lookup = product() != nullptr ? dynamic_cast<IDdcLookup*>(product()->getPlugin(kDdcPluginId)) : nullptr;
    IDdc* ddc = product() != nullptr ? dynamic_cast<IDdc*>(product()->getPlugin(kDdcPluginId)) : nullptr;
    if (lookup == nullptr || ddc == nullptr || m_display == nullptr)
        return;
    while (!lookup->isReady()) {
        if (m_stopping.load())
            return;
        Sleep(kReadyPollMs);
    }
    AppSyncStore* store = AppSyncStore::existing();
    std::list<DisplayInfo> displays;
    m_display->getActiveDisplayInfos(displays);
    for (const DisplayInfo& info : displays) {
        // Only displays that IsAppKeyMonitor accepts switch the store. With several such displays,
        // the last one with a context name wins.
        if (store == nullptr || !IsAppKeyMonitor(ddc, info.displayId))
            continue;
        const std::wstring context = getContextName(info.displayId);
        if (!context.empty()) {
            store->switchContext(context);
            tellStoreState();
        }
    }
}

void AppSyncPlugin_TAVO::start()
{
    // A start that runs again after the plug-in is running does nothing.
    if (getState() == kPluginRunning)
        return;
    initAction();
    readRestoreSettings();
    buildSystemList();
    readFilter();
    AppSyncStore* store = AppSyncStore::instance();
    store->setFolder(configurationFolder());
    loadDisplayContexts();
    // If the stop came during the wait, the plug-in never enters the running state.
    if (m_stopping.load())
        return;
    // The current display's context is switched last, so it overrides any context the loop chose.
    const std::wstring context = getContextName(0);
    if (!context.empty())
        store->switchContext(context);
    tellStoreState();
    saveAllIcons();
    // The family's modes are put in force before the first poll, so that the application in
    // front at start is served at once.
    DisplayInfo current;
    const bool commercial = m_display != nullptr && m_display->getDisplayInfo(0, current) && DetectCommercialDisplay(current);
    // Family 2 is used for a commercial display and family 1 otherwise.
    selectModeTable(commercial ? 2 : 1);
    pollTick();
    enterState(kPluginRunning);
    Sleep(kAnnounceAgainMs);
    if (product() != nullptr)
        product()->firePluginEvent(kAppSyncPluginId, getState());
}

} // namespace VMK
