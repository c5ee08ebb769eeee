#include "DdcPlugin.h"

#include "CurrentSdkApi.h"
#include "DdcChannel.h"
#include "DdcEnumerateJob.h"
#include "DdcSupportEventArgs.h"
#include "SDKVistaDrv.h"
#include "VCPSequence.h"

#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IContextMenu.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IProduct.h>
#include <VMKThread.h>

#include <new>

namespace VMK {

DdcPlugin::DdcPlugin(IProduct* product)
    : PlugInBase(product, kDdcPluginId), m_gate(std::make_shared<DdcEventGate>(product))
{
}

DdcPlugin::~DdcPlugin()
{
    dropSubscriptions();
    m_gate->close();
    if (m_thread) {
        m_thread->stop(kThreadStopMs);
        delete m_thread;
        m_thread = nullptr;
    }
    closeChannels();
    deleteSdkApi();
}

void DdcPlugin::onPluginEvent(int pluginId, int state)
{
    if (updateDependency(pluginId, state) && checkDependencies()) {
        std::shared_ptr<WorkOperation> token;
        enumerate(&token, 0);
    }
}

bool DdcPlugin::getName(std::wstring& name)
{
    name = L"DdcPlugin";
    return true;
}

void DdcPlugin::init()
{
    enterState(kPluginStarting);
    if (product() != nullptr && m_displays == nullptr)
        m_displays = dynamic_cast<IDisplay*>(product()->getPlugin(kDisplaysPluginId));
    m_thread = VMKThread::create();
    if (m_thread == nullptr)
        DebugPrint(L"DdcPlugin: the DDC thread could not be started\n");
    setDependencies({kDisplaysPluginId});
    listener().subscribe(product(), kDisplaysPluginId, static_cast<IDataEvent*>(this));
    createSdkApi();
    if (checkDependencies())
        enumerate(nullptr, 0);
}

void DdcPlugin::shutdown()
{
    if (m_thread)
        m_thread->stop(kThreadStopMs);
}

void DdcPlugin::onDataEvent(int id, DataEventArgs* args)
{
    if (product() != nullptr) {
        if (auto* menu = dynamic_cast<IContextMenu*>(product()->getPlugin(kContextMenuPluginId)))
            menu->update();
    }
    if (id == kDisplaysPluginId && args != nullptr && args->key == kConfigChangedKey) {
        m_cache.clear();
        std::shared_ptr<WorkOperation> token;
        enumerate(&token, kConfigChangedDelayMs);
    }
}

bool DdcPlugin::queryInterface(const std::wstring& name, void** part)
{
    if (part == nullptr)
        return false;
    if (name == L"IDdc") {
        *part = static_cast<IDdc*>(this);
        return true;
    }
    if (name == L"IMccs") {
        *part = static_cast<IMccs*>(this);
        return true;
    }
    return false;
}

bool DdcPlugin::hasChannel(int display)
{
    std::shared_ptr<IDdcChannel> channel;
    return m_channels.get(display, channel) && channel && channel->getVcpValues(kVcpVersionCode, nullptr);
}

bool DdcPlugin::getResetValue(int, int code, int& value)
{
    // Restore factory defaults, restore luminance/contrast defaults, restore colour defaults.
    if (code == 0x04 || code == 0x05 || code == 0x08) {
        value = 1;
        return true;
    }
    return false;
}

void DdcPlugin::onValueRead(int, int, int) {}

std::shared_ptr<IDdcChannel> DdcPlugin::createChannel(int display)
{
    return std::make_shared<DdcChannel>(product(), display);
}

void DdcPlugin::createSdkApi()
{
    if (currentSdkApi() != nullptr)
        return;
    try {
        setCurrentSdkApi(new SDKVistaDrv(product()));
    } catch (const std::bad_alloc&) {
        DebugPrint(L"DdcPlugin: no memory for the DDC back end\n");
    }
}

void DdcPlugin::deleteSdkApi()
{
    delete setCurrentSdkApi(nullptr);
}

void DdcPlugin::clear()
{
    m_cache.clear();
    m_cache.setEnabled(false);
    closeChannels();
}

bool DdcPlugin::enumerate(std::shared_ptr<WorkOperation>* token, int delayMs)
{
    enterState(kPluginStarting);
    auto* dispatcher = dynamic_cast<IExecute*>(product());
    if (dispatcher == nullptr || m_thread == nullptr)
        return false;
    MapLock::Guard guard(m_enumerationLock);
    // One still waiting for its start will read the newest state: it answers this request too.
    if (enumerationPendingLocked()) {
        if (token)
            *token = m_pendingEnumerationToken;
        return true;
    }
    auto job = std::make_shared<DdcEnumerateJob>(static_cast<IDdcEnum*>(this), delayMs);
    std::shared_ptr<IVMKJob> posted = job;
    std::shared_ptr<WorkOperation> operation;
    if (!dispatcher->runOnThread(m_thread, &posted, &operation, IVMKThread::kPostPriority))
        return false;
    m_pendingEnumeration = std::move(job);
    m_pendingEnumerationToken = operation;
    if (token)
        *token = std::move(operation);
    return true;
}

bool DdcPlugin::enumerationPendingLocked()
{
    if (!m_pendingEnumeration || !m_pendingEnumerationToken)
        return false;
    const int state = m_pendingEnumerationToken->getState();
    return state == WorkOperation::kStateQueued ||
           (state == WorkOperation::kStateRunning && !m_pendingEnumeration->hasBegun());
}

bool DdcPlugin::enumerate(int)
{
    enterState(kPluginStarting);
    clear();
    if (ISdkAPI* api = currentSdkApi())
        api->reenumerate();
    enumerateNow();
    return true;
}

void DdcPlugin::enumerateNow()
{
    m_cache.clear();
    m_cache.setEnabled(true);
    std::list<DisplayInfo> records;
    if (m_displays != nullptr)
        m_displays->getActiveDisplayInfos(records);
    recreateChannels(records);

    for (const DisplayInfo& record : records)
        enumerateDisplay(record);

    enterState(kPluginRunning);
    // Announced once more for dependants that subscribed while the first went out.
    if (product() != nullptr)
        product()->firePluginEvent(kDdcPluginId, getState());
    // Listeners of a changed answer find the plug-in running and the display's channel built.
    for (const DisplayInfo& record : records)
        noteDdcSupport(record.displayId);
}

bool DdcPlugin::isDdcSupported(int display)
{
    return getState() == kPluginRunning && hasChannel(resolve(display));
}

void DdcPlugin::noteDdcSupport(int display)
{
    const bool supported = hasChannel(display);
    bool before = false;
    const bool known = m_ddcSupport.get(display, before);
    m_ddcSupport.set(display, supported);
    if (!known || before == supported || product() == nullptr)
        return;
    DebugPrint(L"DdcPlugin: display 0x%x %s DDC/CI now\n", display, supported ? L"speaks" : L"no longer speaks");
    DdcSupportEventArgs changed(display, supported);
    product()->fireDataEvent(kDdcPluginId, &changed);
}

void DdcPlugin::enumerateDisplay(const DisplayInfo& record)
{
    const int display = record.displayId;
    sDriverInfo driver{};
    if (ISdkAPI* api = currentSdkApi()) {
        api->open();
        bool named = false;
        if (ISdkAPI* still = currentSdkApi())
            named = still->getDriverInfo(display, &driver);
        api->close();
        if (named) {
            driver.apiName[sizeof(driver.apiName) - 1] = '\0';
            const std::string narrow(driver.apiName);
            m_apiNames.set(display, std::wstring(narrow.begin(), narrow.end()));
        }
    }
    std::shared_ptr<IDdcChannel> channel = getChannel(display, true);
    if (channel && channel->getVcpValues(kVcpVersionCode, nullptr)) {
        int type = 0, maximum = 0, current = 0;
        if (channel->getVcp(kFirmwareLevelCode, type, maximum, current))
            m_cache.update(display, kFirmwareLevelCode, type, maximum, current, nextVcpSequence());
    }
}

std::shared_ptr<IDdcChannel> DdcPlugin::getChannel(int display, bool create)
{
    std::shared_ptr<IDdcChannel> channel;
    if (m_channels.get(display, channel) || !create)
        return channel;
    // Made outside the map's lock: a new channel talks to its monitor for a while.
    channel = createChannel(display);
    if (!channel)
        return channel;
    // Another thread may have made one meanwhile: the display keeps the first, so that two
    // channels never pace the same monitor apart.
    std::shared_ptr<IDdcChannel> held;
    m_channels.insert(display, channel, held);
    return held;
}

std::list<int> DdcPlugin::channelDisplays()
{
    std::map<int, std::shared_ptr<IDdcChannel>> channels;
    m_channels.copyTo(channels);
    std::list<int> displays;
    for (const auto& [display, channel] : channels)
        displays.push_back(display);
    return displays;
}

bool DdcPlugin::cachedVcp(int display, int code, VCPInfo& entry) const
{
    return m_cache.find(display, code, entry);
}

void DdcPlugin::closeChannels()
{
    // A channel still in use elsewhere goes when its last user lets it go.
    m_channels.clear();
}

void DdcPlugin::recreateChannels(const std::list<DisplayInfo>& records)
{
    closeChannels();
    for (const DisplayInfo& record : records) {
        if (std::shared_ptr<IDdcChannel> channel = createChannel(record.displayId))
            m_channels.set(record.displayId, channel);
    }
}

int DdcPlugin::resolve(int display)
{
    if (display == 0 && m_displays != nullptr)
        return static_cast<int>(m_displays->getCurrentDisplay());
    return display;
}

bool DdcPlugin::admits(int& display)
{
    if (getState() != kPluginRunning)
        return false;
    display = resolve(display);
    return hasChannel(display);
}

void DdcPlugin::resolveAll(std::list<int>& displays)
{
    for (int& display : displays)
        display = resolve(display);
}

bool DdcPlugin::ddcThreadRuns()
{
    return m_thread != nullptr && m_thread->isRunning();
}

bool DdcPlugin::postOnDdcThread(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token, int mode)
{
    auto* dispatcher = dynamic_cast<IExecute*>(product());
    return dispatcher != nullptr && m_thread != nullptr && dispatcher->runOnThread(m_thread, &job, token, mode);
}

// IMccs: every operation runs on the DDC thread of a running plug-in, so that no two
// transactions ever reach a monitor at once.

std::shared_ptr<IDdcChannel> DdcPlugin::channelOnDdcThread(int display)
{
    display = resolve(display);
    if (!hasChannel(display) || !isDdcThread(display))
        return nullptr;
    return getChannel(display, true);
}

bool DdcPlugin::open(int display)
{
    std::shared_ptr<IDdcChannel> channel = channelOnDdcThread(display);
    return channel && channel->open();
}

bool DdcPlugin::close(int display)
{
    std::shared_ptr<IDdcChannel> channel = channelOnDdcThread(display);
    return channel && channel->close();
}

bool DdcPlugin::setVcp(int display, int code, int value)
{
    std::shared_ptr<IDdcChannel> channel = channelOnDdcThread(display);
    return channel && channel->setVcp(code, value);
}

bool DdcPlugin::getVcp(int display, int code, int& type, int& maximum, int& current)
{
    std::shared_ptr<IDdcChannel> channel = channelOnDdcThread(display);
    return channel && channel->getVcp(code, type, maximum, current);
}

bool DdcPlugin::sendRaw(int display, const BYTE* bytes, int length)
{
    std::shared_ptr<IDdcChannel> channel = channelOnDdcThread(display);
    return channel && channel->sendRaw(bytes, length);
}

bool DdcPlugin::receiveRaw(int display, BYTE* buffer, int* length)
{
    std::shared_ptr<IDdcChannel> channel = channelOnDdcThread(display);
    return channel && channel->receiveRaw(buffer, length);
}

bool DdcPlugin::setDelay(int display, int milliseconds)
{
    std::shared_ptr<IDdcChannel> channel = channelOnDdcThread(display);
    if (!channel)
        return false;
    channel->setDelay(milliseconds);
    return true;
}

} // namespace VMK
