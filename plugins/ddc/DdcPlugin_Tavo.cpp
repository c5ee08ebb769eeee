#include "DdcPlugin_Tavo.h"

#include "CurrentSdkApi.h"
#include "DdcChannel_DisplayLink.h"
#include "SDKNativeDrv.h"
#include "SDKVistaDrv.h"
#include "VCPSequence.h"

#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDisplay.h>
#include <IDisplayMap.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IVMKThread.h>
#include <MemberFuncJob.h>

#include <algorithm>
#include <array>
#include <new>

namespace VMK {

namespace {

// Codes answered from the cache only: reading them on demand disturbs the brand's monitors.
constexpr std::array<int, 15> kNeverReadOnDemand = {0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x87, 0x8A,
                                                    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE6, 0xE7};

// The application enable key, and its answers that unlock the display mode.
constexpr int kApplicationEnableKeyCode = 0xC6;
constexpr int kDisplayModeKeys[] = {0x83, 0x84};
// What the enumeration reads after the key and the display mode, in this order.
constexpr int kEnumerationCodes[] = {0x10, 0x12, 0x95, 0x96, 0x97, 0x98, 0xAA, 0x60, 0xE4, 0xFC};

// The two USB monitors driven through DisplayLink.
constexpr const wchar_t* kBrandManufacturer = L"TAVO";
constexpr const wchar_t* kDisplayLinkModels[] = {L"QDV5E27", L"QDV38C4"};

// Monitors whose EDID names the panel rather than the model; their capabilities name it.
constexpr const wchar_t* kPanelNamedMonitor = L"KZP59K";
constexpr const wchar_t* kPanelNamedModel = L"KZP59KT";

bool isBrandManufacturer(const std::wstring& manufacturer)
{
    return manufacturer.find(L"KWZ") != std::wstring::npos || manufacturer.find(L"TAVO") != std::wstring::npos;
}

} // namespace

DdcPlugin_Tavo::DdcPlugin_Tavo(IProduct* product) : DdcPlugin(product) {}

DdcPlugin_Tavo::~DdcPlugin_Tavo()
{
    // The timer's job calls this plug-in.
    m_updateTimer.stop();
}

void DdcPlugin_Tavo::init()
{
    DdcPlugin::init();
    auto* dispatcher = dynamic_cast<IExecute*>(product());
    if (dispatcher == nullptr)
        return;
    std::shared_ptr<IVMKJob> job =
        std::make_shared<MemberFuncJob<DdcPlugin_Tavo>>(0, &DdcPlugin_Tavo::updateBrandStatus, this);
    if (!dispatcher->startTimer(kUpdateTimerId, kUpdateIntervalMs, true, &job, &m_updateTimer))
        DebugPrint(L"DdcPlugin_Tavo: the update timer could not be started\n");
}

void DdcPlugin_Tavo::shutdown()
{
    m_updateTimer.stop();
    DdcPlugin::shutdown();
}

void DdcPlugin_Tavo::onDataEvent(int id, DataEventArgs* args)
{
    if (id == kDisplaysPluginId && args != nullptr && args->key == kSettingChangedKey && displays() != nullptr) {
        // Only a channel that exists: one is missing while the DDC thread rebuilds the channels,
        // and making it here would talk to the monitor from the main thread beside that thread.
        const int display = static_cast<int>(displays()->getCurrentDisplay());
        if (std::shared_ptr<IDdcChannel> channel = getChannel(display, false)) {
            if (channel->hasVcpValue(kDisplayModeCode, kSlowDisplayMode))
                channel->setDelay(kSlowDisplayModeDelayMs);
        }
    }
    DdcPlugin::onDataEvent(id, args);
}

std::shared_ptr<IDdcChannel> DdcPlugin_Tavo::createChannel(int display)
{
    DisplayInfo record;
    if (displays() != nullptr && displays()->getDisplayInfo(static_cast<DWORD>(display), record) &&
        record.manufacturer == kBrandManufacturer &&
        std::any_of(std::begin(kDisplayLinkModels), std::end(kDisplayLinkModels),
                    [&](const wchar_t* model) { return record.modelId == model; }))
        return std::make_shared<DdcChannel_DisplayLink>(product(), display);
    return std::make_shared<DdcChannel_Tavo>(product(), display);
}

void DdcPlugin_Tavo::createSdkApi()
{
    if (currentSdkApi() != nullptr)
        return;
    try {
        if (m_native)
            setCurrentSdkApi(new SDKNativeDrv(product()));
        else
            setCurrentSdkApi(new SDKVistaDrv());
    } catch (const std::bad_alloc&) {
        DebugPrint(L"DdcPlugin_Tavo: no memory for the DDC back end\n");
    }
}

std::vector<int> DdcPlugin_Tavo::prepareEnumeration(const DisplayInfo& record)
{
    renameFromCapabilities(record);
    std::shared_ptr<IDdcChannel> channel = getChannel(record.displayId, false);
    if (!channel || !channel->getVcpValues(kVcpVersionCode, nullptr))
        return {};
    return enumerationCodes(record, *channel);
}

void DdcPlugin_Tavo::renameFromCapabilities(const DisplayInfo& record)
{
    if (record.monitorName.find(kPanelNamedMonitor) == std::wstring::npos)
        return;
    std::shared_ptr<IDdcChannel> channel = getChannel(record.displayId, false);
    if (!channel)
        return;
    std::wstring model;
    channel->getCapabilityModel(model);
    if (model != kPanelNamedModel || product() == nullptr)
        return;
    if (auto* map = dynamic_cast<IDisplayMap*>(product()->getPlugin(kDisplaysPluginId)))
        map->setMonitorName(static_cast<DWORD>(record.displayId), model);
}

std::vector<int> DdcPlugin_Tavo::enumerationCodes(const DisplayInfo& record, IDdcChannel& channel)
{
    const int display = record.displayId;
    const bool brand = isBrandManufacturer(record.manufacturer);
    auto wanted = [&](int code) { return brand || channel.getVcpValues(code, nullptr); };

    std::vector<int> codes;
    if (wanted(kApplicationEnableKeyCode)) {
        readForEnumeration(display, kApplicationEnableKeyCode);
        VCPInfo key;
        // The key's answer opens the display mode to writes, and so to the enumeration.
        if (cachedVcp(display, kApplicationEnableKeyCode, key) && key.flags == VCPInfo::kReadFromMonitor &&
            std::find(std::begin(kDisplayModeKeys), std::end(kDisplayModeKeys), key.current) != std::end(kDisplayModeKeys) &&
            channel.getVcpValues(kDisplayModeCode, nullptr))
            codes.push_back(kDisplayModeCode);
    }
    for (const int code : kEnumerationCodes)
        if (wanted(code))
            codes.push_back(code);
    return codes;
}

bool DdcPlugin_Tavo::queryVcp(int display, int code, int& type, int& maximum, int& current)
{
    if (!admits(display))
        return false;
    if (cache().lookup(display, code, type, maximum, current))
        return true;
    if (isNeverReadOnDemand(code))
        return false;
    std::list<int> values;
    if (!getVcpValues(display, code, values))
        return false;
    std::shared_ptr<WorkOperation> token;
    return getVcp(display, code, type, maximum, current, &token, IVMKThread::kPostNormal);
}

bool DdcPlugin_Tavo::isNeverReadOnDemand(int code) noexcept
{
    return std::find(kNeverReadOnDemand.begin(), kNeverReadOnDemand.end(), code) != kNeverReadOnDemand.end();
}

bool DdcPlugin_Tavo::isMobaSupported(int display)
{
    std::list<int> values;
    return getVcpValues(display, kDisplayModeCode, values) &&
           std::find(values.begin(), values.end(), kMobaDisplayMode) != values.end();
}

bool DdcPlugin_Tavo::reenumerate()
{
    enterState(kPluginStarting);
    clear();
    if (ISdkAPI* api = currentSdkApi())
        api->reenumerate();
    enumerateNow();
    return true;
}

bool DdcPlugin_Tavo::isReady()
{
    return getState() == kPluginRunning;
}

void DdcPlugin_Tavo::useNativeDriver()
{
    deleteSdkApi();
    m_native = true;
    createSdkApi();
    if (ISdkAPI* api = currentSdkApi())
        api->reenumerate();
}

bool DdcPlugin_Tavo::isNativeDriver()
{
    return m_native;
}

void DdcPlugin_Tavo::routeToNativeDriver(int display, bool native)
{
    // Routed first, so that the back end brought in for it reads this display's capabilities
    // and leaves the others' to the back end that serves them.
    routeToNativeSdkApi(display, native);
    if (!native || m_native)
        return;
    if (auto* sdk = dynamic_cast<SDKNativeDrv*>(nativeSdkApi())) {
        // Brought in before for another display: this one's monitor is asked now, as it would
        // have been had the back end been brought in for it.
        sdk->detectDdc(display);
        return;
    }
    if (nativeSdkApi() != nullptr)
        return;
    try {
        setNativeSdkApi(new SDKNativeDrv(product(), [](int served) { return isRoutedToNativeSdkApi(served); }));
    } catch (const std::bad_alloc&) {
        DebugPrint(L"DdcPlugin_Tavo: no memory for the display SDK's back end\n");
        routeToNativeSdkApi(display, false);
    }
}

bool DdcPlugin_Tavo::isNativeDriverFor(int display)
{
    return m_native || (nativeSdkApi() != nullptr && isRoutedToNativeSdkApi(display));
}

bool DdcPlugin_Tavo::triesLater(int)
{
    return deferTrialWhileOthersWait();
}

void DdcPlugin_Tavo::updateBrandStatus()
{
    std::list<DisplayInfo> records;
    if (displays() == nullptr || !displays()->getActiveDisplayInfos(records))
        return;
    for (const DisplayInfo& record : records) {
        if (!isBrandManufacturer(record.manufacturer))
            continue;
        std::list<int> values;
        if (!getVcpValues(record.displayId, kBrandStatusCode, values))
            continue;
        int type = 0, maximum = 0, current = 0;
        std::shared_ptr<WorkOperation> token;
        // A changed value reaches the listeners as the read's "vcp252" event.
        getVcp(record.displayId, kBrandStatusCode, type, maximum, current, &token, IVMKThread::kPostPriority);
    }
}

} // namespace VMK
