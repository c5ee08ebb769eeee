#include "DesktopPartitonPlugin.h"

#include "DPEditToolbar.h"
#include "DPMsgDispatcher.h"
#include "DPSync.h"
#include "LayoutTables.h"
#include "MenuPictures.h"
#include "PartitionAccess.h"
#include "PartitionChangedEventArgs.h"
#include "PartitionJob.h"
#include "PartitionMessageQueue.h"
#include "PartitionPluginWindow.h"
#include "PartitionSaveArgs.h"
#include "WindowClassification.h"

#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IStorage.h>
#include <IVMKService.h>
#include <IVMKThread.h>
#include <PartitionServices.h>
#include <SystemEventId.h>
#include <VMKJobBase.h>
#include <VmkUiThread.h>
#include <WinEventsHookArgs.h>
#include <WmNotificationArgs.h>

#include <functional>

namespace VMK {

namespace {

// Registered before the program's main entry runs; other programs of the maker look for them.
const UINT kPartitionMessageA = RegisterWindowMessageW(L"DCC6159D-C65C-4ac6-9169-041DCBFF0FAF");
const UINT kPartitionMessageB = RegisterWindowMessageW(L"D36DC1EF-6BD3-4757-AD5A-3E7549B74949");

constexpr DWORD kScreenChangedDelayMs = 200;
constexpr DWORD kWindowThreadCleanUpMs = 3000;
constexpr int kLastCustomLayout = 31;
constexpr int kFirstExtraCustomLayout = 29;

// One zone over the whole work area.
ZoneList wholeArea()
{
    return ZoneList{{0.0f, 0.0f, 1.0f, 1.0f}};
}

} // namespace

DesktopPartitonPlugin::DesktopPartitonPlugin(IProduct* product) : PlugInBase(product, kPartitionPluginId)
{
    m_jobThread.store(VmkUiThread::create());
    m_windowThread.store(VmkUiThread::create());
    if (m_jobThread.load() == nullptr || m_windowThread.load() == nullptr)
        DebugPrint(L"DesktopPartitonPlugin: a job thread could not be started\n");
    // Keeps the registrations in every program that links the plug-in.
    (void)kPartitionMessageA;
    (void)kPartitionMessageB;
}

DesktopPartitonPlugin::~DesktopPartitonPlugin()
{
    dropSubscriptions();
    if (getState() != kPluginStopped)
        shutdown();
}

bool DesktopPartitonPlugin::getName(std::wstring& name)
{
    name = L"DesktopPartitonPlugin";
    return true;
}

void DesktopPartitonPlugin::lookUpNeighbours()
{
    if (product() == nullptr)
        return;
    m_storage = dynamic_cast<IStorage*>(product());
    auto* displays = dynamic_cast<IPlugin*>(m_displays);
    if (displays == nullptr || displays->getState() != kPluginRunning)
        m_displays = dynamic_cast<IDisplay*>(product()->getPlugin(kDisplaysPluginId));
    auto* service = dynamic_cast<IPlugin*>(m_service);
    if (service == nullptr || service->getState() != kPluginRunning)
        m_service = dynamic_cast<IVMKService*>(product()->getPlugin(kServicePluginId));
}

IExecute* DesktopPartitonPlugin::execute() const
{
    return dynamic_cast<IExecute*>(product());
}

void DesktopPartitonPlugin::init()
{
    enterState(kPluginStarting);
    lookUpNeighbours();
    if (!m_settings) {
        m_settings = std::make_unique<DPSettings>(m_storage, m_displays);
        m_settings->setRetry([this] { return execute(); }, [this](const std::wstring& file) { retryWrite(file); });
    }
    if (DPSync::process() == nullptr)
        DPSync::setProcess(new DPSync());
    setDependencies({kDisplaysPluginId, kServicePluginId});
    for (int event : {kMoveSizeStarted, kMoveSizeEnded, kWindowLocationChanged, kSettingChanged, kPartitionCommand})
        listener().subscribe(product(), event, static_cast<ISystemEvent*>(this));
    listener().subscribe(product(), kDisplaysPluginId, static_cast<IDataEvent*>(this));
    if (checkDependencies())
        start();
}

void DesktopPartitonPlugin::onPluginEvent(int pluginId, int state)
{
    // Both dependencies are recorded: the displays plug-in may come to run after the client.
    updateDependency(pluginId, state);
    if (getState() != kPluginRunning && checkDependencies())
        start();
}

void DesktopPartitonPlugin::start()
{
    bool stored = false;
    if (m_settings->readEnabled(stored) && m_enabled.exchange(stored) != stored)
        (void)m_settings->storeEnabled(stored); // the value read, written again: a failure is logged
    reloadLayouts();
    enterState(kPluginRunning);
    std::shared_ptr<IVMKJob> job = std::make_shared<CallJob>([this] {
        if (m_window == nullptr)
            m_window = PartitionPluginWindow::create(*this);
    });
    if (!postJob2(&job, nullptr, IVMKThread::kPostPriority))
        DebugPrint(L"DesktopPartitonPlugin: the partition window could not be made\n");
    if (DPSync* sync = DPSync::process())
        sync->startOwnerThread();
}

void DesktopPartitonPlugin::shutdown()
{
    // The last try; what still cannot be written stays beside its file for the next start.
    if (m_settings)
        m_settings->atExit();
    if (DPSync* sync = DPSync::process()) {
        DPSync::setProcess(nullptr);
        sync->stop();
        delete sync;
    }
    if (VmkUiThread* jobThread = m_jobThread.exchange(nullptr)) {
        jobThread->stop(kThreadStopMs);
        delete jobThread;
    }
    if (VmkUiThread* windowThread = m_windowThread.exchange(nullptr)) {
        // A termination of the window thread below must not cut a dispatcher's creation in two.
        DPMsgDispatcher::process().refuseCreation();
        // The thread cannot stop itself: its clean-up runs there, and this thread then stops it.
        std::shared_ptr<IVMKJob> job = std::make_shared<CallJob>([this] { cleanUpWindowThread(); });
        std::shared_ptr<WorkOperation> token;
        IExecute* executor = execute();
        if (executor != nullptr && executor->runOnThread(windowThread, &job, &token, IVMKThread::kPostPriority) && token)
            token->wait(static_cast<int>(kWindowThreadCleanUpMs));
        windowThread->stop(kThreadStopMs);
        delete windowThread;
        // A window thread that had to be terminated never destroyed its window: neither the
        // dispatcher nor the window's handle may outlive the plug-in they serve.
        DPMsgDispatcher::process().destroy();
        DPMsgDispatcher::process().allowCreation();
        m_window = nullptr;
        DPPluginWindow = nullptr;
        DPEditToolbar::release();
    }
    if (getState() != kPluginStopped)
        enterState(kPluginStopped);
}

void DesktopPartitonPlugin::cleanUpWindowThread()
{
    // Its destruction ends the dispatcher; the window thread's loop ends with it.
    if (m_window != nullptr)
        DestroyWindow(m_window);
    m_window = nullptr;
    destroyWindowListBitmaps();
    destroyMenuPictures();
}

int DesktopPartitonPlugin::resolveMonitor(int monitor)
{
    if (m_displays == nullptr)
        return monitor;
    if (monitor == 0)
        return m_displays->getScreenIndex(m_displays->getCurrentScreen());
    if (static_cast<unsigned>(monitor) > 0xFFFF) {
        DisplayInfo record;
        if (!m_displays->getDisplayInfo(static_cast<DWORD>(monitor), record))
            DebugPrint(L"DesktopPartitonPlugin: display 0x%x is not known; taken as screen 1\n",
                       static_cast<unsigned>(monitor));
        return m_displays->getScreenIndex(static_cast<DWORD>(monitor));
    }
    return monitor;
}

SaveAnswer DesktopPartitonPlugin::removeMonitor(int monitor)
{
    const SaveAnswer answer = m_settings->eraseMonitor(monitor);
    if (!answer)
        DebugPrint(L"DesktopPartitonPlugin: screen %d's sets are forgotten; its file does not know yet\n", monitor);
    tellSave(answer);
    return answer;
}

void DesktopPartitonPlugin::publishPartitionChanged(int monitor, int layout)
{
    PartitionChangedEventArgs args(monitor, layout);
    if (product() != nullptr)
        product()->fireDataEvent(kPartitionPluginId, &args);
    onCustomZonesChanged();
}

void DesktopPartitonPlugin::publishOnOff()
{
    DataEventArgs args(L"dp_on_off");
    if (product() != nullptr)
        product()->fireDataEvent(kPartitionPluginId, &args);
    onCustomZonesChanged();
}

bool DesktopPartitonPlugin::getLayoutFractions(int layout, ZoneList& zones)
{
    return baseLayoutFractions(layout, zones);
}

bool DesktopPartitonPlugin::loadCustomZones(int monitor, ZoneList& zones, int index)
{
    if (m_settings->loadCustom(monitor, zones, index))
        return true;
    if (!m_settings->loadCustomGrids(monitor, zones))
        return false;
    if (zones.empty())
        zones = wholeArea();
    return true;
}

bool DesktopPartitonPlugin::loadFirstCustomZones(int monitor, ZoneList& zones)
{
    return loadCustomZones(monitor, zones, 0);
}

void DesktopPartitonPlugin::reloadLayouts()
{
    std::list<DisplayInfo> screens;
    if (m_displays == nullptr || !m_displays->getScreenInfos(screens))
        return;
    for (const DisplayInfo& screen : screens) {
        const int monitor = m_displays->getScreenIndex(static_cast<DWORD>(screen.displayId));
        const int layout = m_settings->readLayout(monitor, m_defaultLayout);
        // The file's sets, with the person's changes that wait for it made on them.
        m_settings->loadMonitor(monitor);
        ZoneList zones;
        if (!m_settings->getCustom(monitor, zones, 0) && !loadFirstCustomZones(monitor, zones))
            zones = wholeArea();
        m_settings->setCustom(monitor, zones, 0);
        if (!m_settings->writeFile(monitor))
            DebugPrint(L"DesktopPartitonPlugin: screen %d's file is left as it is for now\n", monitor);
        if (m_settings->setLayout(monitor, layout))
            publishPartitionChanged(monitor, layout);
    }
}

void DesktopPartitonPlugin::onDataEvent(int id, DataEventArgs* args)
{
    const int state = getState();
    if (id != kDisplaysPluginId || args == nullptr || state == kPluginStopping || state == kPluginStopped)
        return;
    const bool configChanged = args->key == kConfigChangedKey;
    if (!configChanged && args->key != kSettingChangedKey)
        return;
    if (configChanged) {
        m_settings->clear();
        m_templates.clear();
        reloadLayouts();
    }
    queuePartitionMessage(kMonitorsChangedMessage, 0, 0, nullptr);
    if (configChanged) {
        // The job holds only the product, which outlives its worker.
        IProduct* owner = product();
        std::shared_ptr<IVMKJob> job = std::make_shared<CallJob>([owner] {
            Sleep(kScreenChangedDelayMs);
            DataEventArgs changed(L"dp.screen_changed");
            owner->fireDataEvent(kPartitionPluginId, &changed);
        });
        if (IExecute* executor = execute())
            executor->runOnWorker(&job, nullptr, IVMKThread::kPostPriorityQueued);
    }
}

void DesktopPartitonPlugin::onSystemEvent(int id, SystemEventArgs* args)
{
    if (getState() != kPluginRunning)
        return;
    if (id == kPartitionCommand) {
        // Until the plug-in window exists the command has nowhere to go: a null window would
        // post it to this thread's own queue.
        const HWND window = DPPluginWindow;
        auto* command = dynamic_cast<WmNotificationArgs*>(args);
        if (window != nullptr && command != nullptr)
            PostMessageW(window, WM_COMMAND, command->wParam, command->lParam);
        return;
    }
    if (!m_enabled.load())
        return;
    if (!isPartitionOwner()) {
        if (DPSync* sync = DPSync::process())
            sync->startOwnerThread();
        return;
    }
    systemEventToMessage(id, args);
}

void DesktopPartitonPlugin::systemEventToMessage(int event, SystemEventArgs* args)
{
    if (event == kSettingChanged) {
        auto* notification = dynamic_cast<WmNotificationArgs*>(args);
        const INT_PTR wParam = notification != nullptr ? static_cast<INT_PTR>(notification->wParam) : 0;
        const INT_PTR lParam = notification != nullptr ? static_cast<INT_PTR>(notification->lParam) : 0;
        queuePartitionMessage(kMonitorsChangedMessage, wParam, lParam, nullptr);
        return;
    }
    int32_t message = 0;
    switch (event) {
    case kWindowLocationChanged:
        message = kDragMoveMessage;
        break;
    case kMoveSizeStarted:
        message = kDragStartMessage;
        break;
    case kMoveSizeEnded:
        message = kDragEndMessage;
        break;
    default:
        return;
    }
    auto* hook = dynamic_cast<WinEventsHookArgs*>(args);
    if (hook == nullptr || hook->window == nullptr)
        return;
    queuePartitionMessage(message, reinterpret_cast<INT_PTR>(hook->window), 0, hook->window);
}

int DesktopPartitonPlugin::getLayout(int monitor)
{
    return m_settings->layout(resolveMonitor(monitor));
}

int DesktopPartitonPlugin::setLayout(int monitor, int layout)
{
    const int resolved = resolveMonitor(monitor);
    if (storeLayout(resolved, layout) || isCustomLayout(layout))
        queuePartitionMessage(kApplyLayoutMessage, resolved, layout, nullptr);
    return layout;
}

void DesktopPartitonPlugin::getZones(int monitor, ZoneList& zones)
{
    zones.clear();
    const int resolved = resolveMonitor(monitor);
    const int layout = getLayout(resolved);
    if (layout == kFactoryLayout)
        getFactoryZones(resolved, zones);
    else if (isCustomLayout(layout))
        getCustomZonesAt(resolved, zones, customIndex(layout));
    else
        getLayoutFractions(layout, zones);
}

bool DesktopPartitonPlugin::getCustomZonesAt(int monitor, ZoneList& zones, int index)
{
    zones.clear();
    const int resolved = resolveMonitor(monitor);
    if (m_settings->getCustom(resolved, zones, index))
        return true;
    const int layout = getLayout(resolved);
    if (isCustomLayout(layout))
        zones = wholeArea();
    else
        getLayoutFractions(layout, zones);
    return true;
}

bool DesktopPartitonPlugin::getCustomZones(int monitor, ZoneList& zones)
{
    return getCustomZonesAt(monitor, zones, 0);
}

bool DesktopPartitonPlugin::setCustomZonesAt(int monitor, const ZoneList& zones, int index)
{
    return storeCustomZonesAt(monitor, zones, index).isWritten();
}

SaveAnswer DesktopPartitonPlugin::storeCustomZonesAt(int monitor, const ZoneList& zones, int index)
{
    const SaveAnswer answer = m_settings->storeCustom(resolveMonitor(monitor), zones, index);
    tellSave(answer);
    onCustomZonesChanged();
    return answer;
}

SaveAnswer DesktopPartitonPlugin::setCustomZones(int monitor, const ZoneList& zones)
{
    return storeCustomZonesAt(monitor, zones, 0);
}

SaveAnswer DesktopPartitonPlugin::storeSwitch(const wchar_t* name, DWORD value)
{
    const SaveAnswer answer = m_settings->storeSwitch(name, value);
    tellSave(answer);
    return answer;
}

void DesktopPartitonPlugin::retryWrite(const std::wstring& file)
{
    if (!m_settings)
        return;
    // Only a write that ends or changes a wait of the person's is theirs to hear of.
    const bool persons = m_settings->personsChangesWait(file);
    const SaveAnswer answer = m_settings->saveFile(file);
    if (persons)
        tellSave(answer, false);
}

void DesktopPartitonPlugin::tellSave(const SaveAnswer& answer, bool persons)
{
    const SaveAnswer told = answer.isWritten() || !persons ? m_settings->waitingAnswer() : answer;
    {
        MapLock::Guard guard(m_saveLock);
        if (told.outcome == m_lastSave.outcome && told.error == m_lastSave.error)
            return;
        m_lastSave = told;
    }
    PartitionSaveArgs args(told);
    if (product() != nullptr)
        product()->fireDataEvent(kPartitionPluginId, &args);
}

SaveAnswer DesktopPartitonPlugin::lastSave()
{
    MapLock::Guard guard(m_saveLock);
    return m_lastSave;
}

bool DesktopPartitonPlugin::getFactoryZones(int, ZoneList& zones)
{
    zones = wholeArea();
    return true;
}

void DesktopPartitonPlugin::showGrids()
{
    queuePartitionMessage(kGridOverlaysMessage, 0, 1, nullptr);
}

void DesktopPartitonPlugin::editGridsOn(int monitor, int)
{
    queuePartitionMessage(kEditGridsMessage, resolveMonitor(monitor), 1, nullptr);
}

void DesktopPartitonPlugin::editGrids(int monitor)
{
    editGridsOn(monitor, 0);
}

bool DesktopPartitonPlugin::isEnabledFor(int monitor)
{
    return monitor == 0 && m_enabled.load();
}

bool DesktopPartitonPlugin::setEnabledFor(int monitor, bool on)
{
    if (monitor != 0)
        return false;
    setEnabled(on);
    return true;
}

bool DesktopPartitonPlugin::isEnabled()
{
    return m_enabled.load();
}

void DesktopPartitonPlugin::setEnabled(bool on)
{
    if (m_enabled.exchange(on) == on)
        return;
    const SaveAnswer stored = m_settings->storeEnabled(on);
    publishOnOff();
    tellSave(stored);
}

bool DesktopPartitonPlugin::storeLayout(int monitor, int layout)
{
    SaveAnswer stored;
    if (!m_settings->setLayout(monitor, layout, &stored))
        return false;
    publishPartitionChanged(monitor, layout);
    tellSave(stored);
    return true;
}

unsigned DesktopPartitonPlugin::getFeatureFlags2(int monitor, int)
{
    return getFeatureFlags(monitor);
}

unsigned DesktopPartitonPlugin::getFeatureFlags(int)
{
    return kFeatureFlags;
}

void DesktopPartitonPlugin::snapWindow(int monitor, int zone, int flags, HWND window, int delayMs)
{
    if (getState() != kPluginRunning)
        return;
    queuePartitionMessage(kPauseMessage, delayMs, 0, nullptr);
    const INT_PTR target = reinterpret_cast<INT_PTR>(window);
    if (getLayout(monitor) != 0)
        queuePartitionMessage(kSnapToZoneMessage, target, zoneParameter(monitor, zone, flags), window);
    else
        queuePartitionMessage(kSnapOrMaximiseMessage, target, zoneParameter(monitor, 0, flags), window);
}

void DesktopPartitonPlugin::snapWindowToZone(int monitor, int zone, int flags, HWND window, int delayMs)
{
    if (getState() != kPluginRunning)
        return;
    queuePartitionMessage(kPauseMessage, delayMs, 0, nullptr);
    queuePartitionMessage(kSnapOrMaximiseMessage, reinterpret_cast<INT_PTR>(window), zoneParameter(monitor, zone, flags),
                          window);
}

bool DesktopPartitonPlugin::handleCommand(UINT, WPARAM, LPARAM, LRESULT*)
{
    return false;
}

bool DesktopPartitonPlugin::postTo(VmkUiThread* thread, std::shared_ptr<IVMKJob>* job,
                                   std::shared_ptr<WorkOperation>* token, int mode)
{
    IExecute* executor = execute();
    // A null thread would hand the job to the product's worker.
    return thread != nullptr && executor != nullptr && executor->runOnThread(thread, job, token, mode);
}

bool DesktopPartitonPlugin::postJob(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode)
{
    return postTo(m_jobThread.load(), job, token, mode);
}

bool DesktopPartitonPlugin::postJob2(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode)
{
    return postTo(m_windowThread.load(), job, token, mode);
}

int DesktopPartitonPlugin::customIndex(int layout)
{
    return layout >= kFirstExtraCustomLayout && layout <= kLastCustomLayout ? layout - kFirstExtraCustomLayout + 1 : 0;
}

int DesktopPartitonPlugin::customLayoutId()
{
    return kCustomLayout;
}

bool DesktopPartitonPlugin::isCustomLayout(int layout)
{
    return layout == kCustomLayout || (layout >= kFirstExtraCustomLayout && layout <= kLastCustomLayout);
}

bool DesktopPartitonPlugin::isPartitionableWindow(HWND window)
{
    return isPartitionable(window);
}

} // namespace VMK
