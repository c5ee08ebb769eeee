#include "DdcPlugin.h"

#include "CurrentSdkApi.h"
#include "DdcChannel.h"
#include "DdcEnumerateJob.h"
#include "DdcReadJob.h"
#include "DdcResultParse.h"
#include "DdcSendWrite.h"
#include "DdcSupportEventArgs.h"
#include "DdcTimers.h"
#include "DdcWriteJob.h"
#include "VcpEventArgs.h"
#include "SDKVistaDrv.h"
#include "VCPSequence.h"
#include "VcpValueRule.h"

#include <ActionJob_T.h>
#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <DispConfigChangedEventArgs.h>
#include <MemberFuncJob.h>
#include <MemberFuncJob_T1.h>
#include <MemberFuncJob_T2.h>
#include <MemberFuncJob_T3.h>
#include <MemberFuncJob_T4.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>
#include <IContextMenu.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IStorage.h>
#include <VMKThread.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

namespace VMK {

namespace {

// Keys of the delayed work.
constexpr uint64_t kEnumerateWaitingKey = 0;
uint64_t readBackKey(int display, int code)
{
    return uint64_t{1} << 48 | uint64_t{static_cast<uint32_t>(display)} << 8 | static_cast<uint8_t>(code);
}
uint64_t busyMonitorKey(int display)
{
    return uint64_t{2} << 48 | uint64_t{static_cast<uint32_t>(display)} << 8;
}
uint64_t believedReadKey(int display, int code)
{
    return uint64_t{3} << 48 | uint64_t{static_cast<uint32_t>(display)} << 8 | static_cast<uint8_t>(code);
}
constexpr uint64_t kRefuseGoneKey = uint64_t{4} << 48;
uint64_t onItsWayReadKey(int display, int code)
{
    return uint64_t{5} << 48 | uint64_t{static_cast<uint32_t>(display)} << 8 | static_cast<uint8_t>(code);
}

// The power broadcast's events after which a monitor may answer again.
constexpr WPARAM kResumedAutomatically = 0x12;  // PBT_APMRESUMEAUTOMATIC
constexpr WPARAM kResumedByTheUser = 0x07;      // PBT_APMRESUMESUSPEND
constexpr WPARAM kPowerSettingChanged = 0x8013; // PBT_POWERSETTINGCHANGE
// GUID_CONSOLE_DISPLAY_STATE {6FE69556-704A-47A0-8F24-C28D936FDA47}, and its "on".
constexpr GUID kConsoleDisplayState = {0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
constexpr DWORD kDisplayOn = 1;

// Whether a power broadcast says that the displays may answer again: the PC resumed, or the
// console display came on.
bool displaysCameBack(WPARAM event, LPARAM data)
{
    if (event == kResumedAutomatically || event == kResumedByTheUser)
        return true;
    if (event != kPowerSettingChanged || data == 0)
        return false;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    DWORD state = 0;
    if (std::memcmp(&setting->PowerSetting, &kConsoleDisplayState, sizeof(GUID)) != 0 || setting->DataLength < sizeof(state))
        return false;
    std::memcpy(&state, setting->Data, sizeof(state));
    return state == kDisplayOn;
}

// The request a kept write stands for, as a write job carries it; nobody waits to hear of it.
DdcWriteRequest requestOf(int display, const DdcKeptWrite& kept)
{
    DdcWriteRequest request;
    request.display = display;
    request.value = kept.value;
    request.sequence = kept.sequence;
    request.before = kept.before;
    return request;
}

// Without an EDID there is no model id, and the serial in the uid is the display id: another
// monitor on that display later has the same uid.
bool isOwnIdentity(const DisplayInfo& record, const std::wstring& uid)
{
    return !uid.empty() && !record.modelId.empty();
}

} // namespace

DdcPlugin::DdcPlugin(IProduct* product)
    : PlugInBase(product, kDdcPluginId), m_gate(std::make_shared<DdcEventGate>(product)),
      m_timers(std::make_shared<DdcTimers>(dynamic_cast<IExecute*>(product)))
{
}

DdcPlugin::~DdcPlugin()
{
    dropSubscriptions();
    m_timers->close();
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
    listener().subscribe(product(), kPowerBroadcast, static_cast<ISystemEvent*>(this));
    createSdkApi();
    if (checkDependencies())
        enumerate(nullptr, 0);
}

void DdcPlugin::shutdown()
{
    m_timers->close();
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
        if (const auto* change = dynamic_cast<const DispConfigChangedEventArgs*>(args))
            onDisplaysChanged(*change);
    }
}

void DdcPlugin::onSystemEvent(int id, SystemEventArgs* args)
{
    const auto* message = dynamic_cast<const WmNotificationArgs*>(args);
    if (id != kPowerBroadcast || message == nullptr || !displaysCameBack(message->wParam, message->lParam))
        return;
    for (const int display : m_states.lookAtEveryOneSoon(GetTickCount64()))
        considerLook(display);
}

void DdcPlugin::onDisplaysChanged(const DispConfigChangedEventArgs& change)
{
    std::set<int> active;
    std::vector<int> changed;
    std::map<int, DisplayInfo> came; // the displays that came or moved, with their records
    for (const auto& [before, now] : change.pairs) {
        const int display = static_cast<int>(now);
        active.insert(display);
        // A display that kept its id and its monitor stays as it is; the others are found anew.
        DisplayInfo record;
        record.displayId = now;
        DdcSupportAnswer known;
        std::wstring identity;
        if (m_displays != nullptr && m_displays->getDisplayInfo(now, record))
            m_displays->getUid(record, identity);
        std::shared_ptr<IDdcChannel> channel;
        const bool kept = before == now && m_channels.get(display, channel) && m_ddcSupport.get(display, known) &&
                          known.identity == identity;
        if (!kept) {
            changed.push_back(display);
            came[display] = record;
        }
    }
    for (const int display : channelDisplays())
        if (!active.count(display))
            changed.push_back(display);
    m_states.keepOnly(active);
    // A monitor that left keeps what was kept for it until it is back, for a while.
    departAllBut(active);
    for (const int display : changed) {
        m_channels.erase(display);
        m_cache.clearDisplay(display);
        if (const auto found = came.find(display); found != came.end())
            holdForEnumeration(found->second);
    }
    std::map<int, DdcSupportAnswer> answers;
    m_ddcSupport.copyTo(answers);
    for (const auto& [display, answer] : answers)
        if (!active.count(display))
            m_ddcSupport.erase(display);
    // The back end finds the monitors again now, the monitors that came once they have settled.
    std::shared_ptr<IVMKJob> refresh = std::make_shared<ActionJob_T<bool>>(0, [] {
        if (ISdkAPI* api = currentSdkApi())
            api->reenumerate();
        if (ISdkAPI* native = nativeSdkApi())
            native->reenumerate();
        return true;
    });
    postOnDdcThread(std::move(refresh), nullptr, IVMKThread::kPostPriorityQueued);
    m_timers->schedule(kEnumerateWaitingKey, kConfigChangedDelayMs, [this] {
        std::shared_ptr<IVMKJob> job = std::make_shared<MemberFuncJob<DdcPlugin>>(0, &DdcPlugin::enumerateWaiting, this);
        postOnDdcThread(std::move(job), nullptr, IVMKThread::kPostNormal);
    });
}

void DdcPlugin::enumerateWaiting()
{
    std::list<DisplayInfo> records;
    if (m_displays != nullptr)
        m_displays->getActiveDisplayInfos(records);
    for (const DisplayInfo& record : records) {
        if (!isEnumerating(record.displayId))
            continue;
        enumerateOne(record, true);
    }
}

bool DdcPlugin::considerLook(int display, std::shared_ptr<WorkOperation>* token)
{
    if (display == 0 || isEnumerating(display) || !m_states.takeLook(display, GetTickCount64()))
        return false;
    // What the display's ramp takes from now on is kept for its monitor too.
    holdWrites(identityOf(display), display, DdcHold::LookedAt);
    std::shared_ptr<IVMKJob> look =
        std::make_shared<MemberFuncJob_T1<DdcPlugin, int>>(0, &DdcPlugin::lookAgain, this, display);
    // Behind every read and write of the displays that answer.
    if (postOnDdcThread(std::move(look), token, IVMKThread::kPostNormal))
        return true;
    m_keeper->endLook(display);
    return false;
}

void DdcPlugin::lookAgain(int display)
{
    std::shared_ptr<IDdcChannel> channel = getChannel(display, false);
    DisplayInfo record;
    if (!channel || hasChannel(display) || m_displays == nullptr ||
        !m_displays->getDisplayInfo(static_cast<DWORD>(display), record)) {
        m_keeper->endLook(display);
        return;
    }
    if (!channel->showsDdcCiNow()) {
        m_states.foundWithoutDdcCi(display, GetTickCount64());
        // The ramp shows what was written meanwhile; the monitor has no use for it.
        m_keeper->endLook(display);
        return;
    }
    DebugPrint(L"DdcPlugin: display 0x%x answers DDC/CI now; it is enumerated again.\n", display);
    // What the ramp took during the look goes to the monitor once it is enumerated.
    holdForEnumeration(record);
    m_channels.erase(display);
    m_cache.clearDisplay(display);
    enumerateOne(record, true);
}

void DdcPlugin::scheduleReadBack(int display, int code)
{
    int reset = 0;
    // A momentary code acts rather than holds a value: reading it back tells nothing.
    if (getResetValue(display, code, reset))
        return;
    readLater(readBackKey(display, code), kReadBackAfterMs, display, code,
              [this](int sequence, const WorkResult& result) { onReadBack(sequence, result); });
}

void DdcPlugin::readBackAgain(int display, int code)
{
    readLater(readBackKey(display, code), kOnItsWayReadAfterMs, display, code,
              [this](int sequence, const WorkResult& result) { onReadBack(sequence, result); });
}

void DdcPlugin::readOnceBelieved(int display, int code, ULONGLONG delayMs)
{
    readLater(believedReadKey(display, code), static_cast<DWORD>(delayMs), display, code,
              [this](int sequence, const WorkResult& result) { onRead(sequence, result); });
}

void DdcPlugin::readOnItsWay(int display, int code)
{
    readLater(onItsWayReadKey(display, code), kOnItsWayReadAfterMs, display, code,
              [this](int sequence, const WorkResult& result) { onRead(sequence, result); });
}

void DdcPlugin::readLater(uint64_t key, DWORD delayMs, int display, int code, DdcJobCallback callback)
{
    m_timers->schedule(key, delayMs, [this, display, code, callback = std::move(callback)] {
        int ready = display;
        if (admits(ready))
            postRead(display, code, nullptr, IVMKThread::kPostNormal, callback);
    });
}

void DdcPlugin::onReadBack(int sequence, const WorkResult& result)
{
    DdcReadResult read;
    // An answer from before a write still on its way says nothing of that write, which has a
    // read-back of its own.
    if (!parseDdcResult(result, read) || !read.answered ||
        m_pendingWrites->readBeforeWriteOnItsWay(read.display, read.code, sequence))
        return;
    int asked = 0;
    // A write that makes the monitor busy acts (an input switch, auto setup): it is not repeated.
    if (!DdcChannel::makesMonitorBusy(read.code)) {
        // A backlight that glides passes the values of a drag on its way to the last: only one it
        // stands on says that the last write did not land.
        if (m_asked.passingSentValue(read.display, read.code, read.current, sequence, GetTickCount64())) {
            readBackAgain(read.display, read.code);
            return;
        }
        if (m_asked.sendOnceMore(read.display, read.code, read.current, sequence, asked)) {
            sendOnceMore(read.display, read.code, asked);
            return;
        }
    }
    updateAndPublish(read.display, read.code, read.type, read.maximum, read.current, sequence);
}

void DdcPlugin::sendOnceMore(int display, int code, int value)
{
    DebugPrint(L"DdcPlugin: display 0x%x does not hold VCP 0x%02X = %d; it is sent once more\n", display, code, value);
    bool changed = false;
    const DdcWriteRequest request = writeToCache(display, code, value, changed, nullptr, true);
    // A read since (the page's own, as a slider is let go) may have shown the monitor's value.
    std::vector<VcpNews> news;
    if (changed)
        news.push_back(newsOf(display, code, value));
    auto job = std::make_shared<DdcWriteJob>(static_cast<IMccs*>(this), code, request, refusalHandler(),
                                             m_pendingWrites, m_keeper);
    postAndAnnounce(code, job, nullptr, {request}, news);
}

void DdcPlugin::watchBusyMonitor(int display, int code)
{
    holdWrites(identityOf(display), display, DdcHold::Busy);
    scheduleBusyQuestion(display, code, getChannel(display, false));
}

void DdcPlugin::scheduleBusyQuestion(int display, int code, std::shared_ptr<IDdcChannel> channel)
{
    m_timers->schedule(busyMonitorKey(display), kBusyAskEveryMs, [this, display, code, channel] {
        std::shared_ptr<IVMKJob> ask =
            std::make_shared<MemberFuncJob_T3<DdcPlugin, int, int, std::shared_ptr<IDdcChannel>>>(
                0, &DdcPlugin::askBusyMonitor, this, display, code, channel);
        // Behind the other monitors' reads and writes.
        postOnDdcThread(std::move(ask), nullptr, IVMKThread::kPostNormal);
    });
}

void DdcPlugin::askBusyMonitor(int display, int code, std::shared_ptr<IDdcChannel> channel)
{
    // Released meanwhile, or taken over: found anew by an enumeration, or away from the desktop
    // until it is enumerated once it is back.
    if (m_keeper->reasonOf(display) != DdcHold::Busy)
        return;
    std::shared_ptr<IDdcChannel> current;
    const bool stillThere = m_channels.get(display, current) && current == channel;
    // "Busy", no reply or a garbled one: it may still drop what it is sent.
    if (stillThere && !mayPass(channel->askWhetherAnswering())) {
        // Another busy write among them holds the rest again.
        for (const auto& [held, kept] : m_keeper->release(display))
            sendKept(display, held, kept);
        scheduleReadBack(display, code);
        return;
    }
    if (stillThere && GetTickCount64() - m_keeper->heldSince(display) < kBusyBoundMs) {
        scheduleBusyQuestion(display, code, channel);
        return;
    }
    DebugPrint(L"DdcPlugin: display 0x%x does not answer again after VCP 0x%02X; its held writes are refused\n",
               display, code);
    for (const auto& [held, kept] : m_keeper->release(display))
        refuseKept(display, held, kept);
}

void DdcPlugin::onUnsupportedAnswer(int display, int code)
{
    publishVcp(display, code, VcpEventArgs::kUnknown, VcpEventArgs::kUnknown, VcpEventArgs::kUnknown);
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
    if (name == L"IDdcSupport") {
        *part = static_cast<IDdcSupport*>(this);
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
        setCurrentSdkApi(new SDKVistaDrv());
    } catch (const std::bad_alloc&) {
        DebugPrint(L"DdcPlugin: no memory for the DDC back end\n");
    }
}

void DdcPlugin::deleteSdkApi()
{
    delete setCurrentSdkApi(nullptr);
    delete setNativeSdkApi(nullptr);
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
    if (ISdkAPI* native = nativeSdkApi())
        native->reenumerate();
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
    closeChannels();
    forgetDdcSupportBut(records);
    std::set<int> active;
    for (const DisplayInfo& record : records)
        active.insert(record.displayId);
    m_states.keepOnly(active);
    departAllBut(active);
    // Every display waits for its turn: writes to it are kept until then.
    for (const DisplayInfo& record : records)
        holdForEnumeration(record);
    size_t after = records.size();
    for (const DisplayInfo& record : records) {
        m_othersToEnumerate = --after > 0;
        enumerateOne(record, false);
    }
    m_othersToEnumerate = false;
    tryDeferredTrials();

    enterState(kPluginRunning);
    // Announced once more for dependants that subscribed while the first went out.
    if (product() != nullptr)
        product()->firePluginEvent(kDdcPluginId, getState());
}

void DdcPlugin::enumerateOne(const DisplayInfo& record, bool stepwise)
{
    const int display = record.displayId;
    // A monitor found anew is not waited for after a write: what is kept for it waits for its
    // enumeration.
    holdForEnumeration(record);
    std::shared_ptr<IDdcChannel> channel = createChannel(display);
    const auto* own = dynamic_cast<const DdcChannel*>(channel.get());
    if (own != nullptr && own->hasDeferredTrial()) {
        // Its writes stay kept until its trial, after the other displays, decides.
        m_deferredTrials.emplace_back(record, std::move(channel));
        return;
    }
    enumerateWithChannel(record, std::move(channel), stepwise);
}

bool DdcPlugin::deferTrialWhileOthersWait() const noexcept
{
    return m_othersToEnumerate;
}

void DdcPlugin::tryDeferredTrials()
{
    for (auto& [record, channel] : std::exchange(m_deferredTrials, {})) {
        static_cast<DdcChannel&>(*channel).tryDeferredTrial();
        enumerateWithChannel(record, std::move(channel), false);
    }
}

void DdcPlugin::enumerateWithChannel(const DisplayInfo& record, std::shared_ptr<IDdcChannel> channel, bool stepwise)
{
    const int display = record.displayId;
    if (channel)
        m_channels.set(display, channel);
    decideDdcSupport(record, hasChannel(display));
    if (channel && servedBesideTheRest(display)) {
        // A monitor the display SDK serves beside the back end of the others is one that back end
        // could not read: slow or odd, it may take up to a second a read there. Its reads go each
        // as a job of its own, the first behind what the DDC thread does now, so that the other
        // displays' enumeration does not wait for them.
        std::shared_ptr<IVMKJob> reads =
            std::make_shared<MemberFuncJob_T2<DdcPlugin, DisplayInfo, std::shared_ptr<IDdcChannel>>>(
                0, &DdcPlugin::readForEnumerationLater, this, record, channel);
        if (postOnDdcThread(std::move(reads), nullptr, IVMKThread::kPostNormal))
            return;
    }
    std::vector<int> codes = prepareEnumeration(record);
    if (!stepwise || !channel) {
        for (const int code : codes)
            readForEnumeration(display, code);
        finishEnumeration(display);
        return;
    }
    readStepwise(display, channel, std::move(codes), 0);
}

void DdcPlugin::readForEnumerationLater(DisplayInfo record, std::shared_ptr<IDdcChannel> channel)
{
    // A display enumerated anew since, or gone, has its channel replaced: this enumeration is over.
    std::shared_ptr<IDdcChannel> current;
    if (!m_channels.get(record.displayId, current) || current != channel)
        return;
    readStepwise(record.displayId, std::move(channel), prepareEnumeration(record), 0);
}

bool DdcPlugin::servedBesideTheRest(int display)
{
    return nativeSdkApi() != nullptr && currentSdkApi() != nativeSdkApi() && isRoutedToNativeSdkApi(display);
}

void DdcPlugin::readStepwise(int display, std::shared_ptr<IDdcChannel> channel, std::vector<int> codes, size_t next)
{
    // A display enumerated anew since, or gone, has its channel replaced: this enumeration is over.
    std::shared_ptr<IDdcChannel> current;
    if (!m_channels.get(display, current) || current != channel)
        return;
    if (next < codes.size())
        readForEnumeration(display, codes[next]);
    if (next + 1 >= codes.size()) {
        finishEnumeration(display);
        // Dependants look at the displays again, as after every enumeration.
        if (product() != nullptr)
            product()->firePluginEvent(kDdcPluginId, getState());
        return;
    }
    // Each read a job of its own: the other displays' reads and writes go in between.
    std::shared_ptr<IVMKJob> step =
        std::make_shared<MemberFuncJob_T4<DdcPlugin, int, std::shared_ptr<IDdcChannel>, std::vector<int>, size_t>>(
            0, &DdcPlugin::readStepwise, this, display, std::move(channel), std::move(codes), next + 1);
    postOnDdcThread(std::move(step), nullptr, IVMKThread::kPostNormal);
}

void DdcPlugin::finishEnumeration(int display)
{
    // Its enumeration answered: the monitor takes them now, or never will.
    const bool speaksDdcCi = hasChannel(display);
    for (const auto& [code, kept] : m_keeper->release(display)) {
        if (!speaksDdcCi) {
            refuseKept(display, code, kept);
            continue;
        }
        // Kept while the monitor's capabilities were not known: they decide now, and a code the
        // monitor turns out not to list is refused with that reason.
        const ValueCheck check = checkKept(display, code, kept.value);
        if (check.accepted)
            sendKept(display, code, kept);
        else
            refuseKept(display, code, kept, check.reason);
    }
}

void DdcPlugin::holdForEnumeration(const DisplayInfo& record)
{
    holdWrites(identityOf(record), record.displayId, DdcHold::Enumerating);
}

void DdcPlugin::holdWrites(const DdcMonitorIdentity& monitor, int display, DdcHold reason)
{
    if (m_keeper->hold(monitor, display, reason, GetTickCount64()))
        postRefuseGone();
}

void DdcPlugin::departAllBut(const std::set<int>& active)
{
    if (m_keeper->departAllBut(active, GetTickCount64()))
        postRefuseGone();
}

void DdcPlugin::postRefuseGone()
{
    std::shared_ptr<IVMKJob> job = std::make_shared<MemberFuncJob<DdcPlugin>>(0, &DdcPlugin::refuseGone, this);
    postOnDdcThread(std::move(job), nullptr, IVMKThread::kPostNormal);
}

void DdcPlugin::refuseGone()
{
    const ULONGLONG now = GetTickCount64();
    ULONGLONG nextTick = 0;
    for (const DdcWriteKeeper::Gone& gone : m_keeper->takeGone(now, kAwayBoundMs, nextTick)) {
        DisplayInfo record;
        // Another monitor shows on the display now: what that one holds is for its own
        // enumeration to publish, not the value from before of the monitor that left.
        const bool shownByAnother = m_displays != nullptr &&
                                    m_displays->getDisplayInfo(static_cast<DWORD>(gone.display), record) &&
                                    record.isActive;
        for (const auto& [code, kept] : gone.writes) {
            DebugPrint(L"DdcPlugin: the monitor that was display 0x%x is gone; VCP 0x%02X = %d is not sent\n",
                       gone.display, code, kept.value);
            // Named as it was: the display may show another monitor by now.
            if (!shownByAnother)
                refuseKept(gone.display, code, kept, {}, gone.name);
            else if (!kept.copy)
                tellRefused(code, requestOf(gone.display, kept), {}, gone.name);
        }
    }
    if (nextTick != 0)
        m_timers->schedule(kRefuseGoneKey, static_cast<DWORD>(nextTick - now), [this] { postRefuseGone(); });
}

bool DdcPlugin::isBeingEnumerated(int display)
{
    return operates() && isEnumerating(resolve(display));
}

bool DdcPlugin::isEnumerating(int display) const
{
    return m_keeper->reasonOf(display) == DdcHold::Enumerating;
}

DdcMonitorIdentity DdcPlugin::identityOf(const DisplayInfo& record)
{
    DdcMonitorIdentity monitor;
    if (m_displays != nullptr)
        m_displays->getUid(record, monitor.text);
    monitor.own = isOwnIdentity(record, monitor.text);
    monitor.name = record.monitorName;
    if (monitor.text.empty())
        monitor.text = L"#" + std::to_wstring(record.displayId);
    return monitor;
}

DdcMonitorIdentity DdcPlugin::identityOf(int display)
{
    DdcSupportAnswer known;
    if (m_ddcSupport.get(display, known) && !known.identity.empty())
        return DdcMonitorIdentity{known.identity, known.ownIdentity, known.name};
    DisplayInfo record;
    record.displayId = static_cast<DWORD>(display);
    if (m_displays != nullptr)
        m_displays->getDisplayInfo(static_cast<DWORD>(display), record);
    return identityOf(record);
}

DdcKeptWrite DdcPlugin::keptOf(int display, int code, int value) const
{
    DdcKeptWrite write;
    write.value = value;
    VCPInfo before;
    if (m_cache.find(display, code, before))
        write.before = before;
    return write;
}

bool DdcPlugin::keepForLater(int display, int code, int value)
{
    return m_keeper->keep(display, code, keptOf(display, code, value));
}

void DdcPlugin::keepForMonitor(int display, int code, int value)
{
    display = resolve(display);
    if (m_keeper->keepCopy(display, code, value))
        return;
    // The look found DDC/CI and its enumeration is over: the monitor takes the value itself.
    if (hasChannel(display) && isDdcSupported(display))
        setVcp(display, code, value, nullptr);
}

void DdcPlugin::sendKept(int display, int code, const DdcKeptWrite& kept)
{
    VCPInfo cached;
    if (kept.sequence != 0 && m_cache.find(display, code, cached) && cached.sequence == kept.sequence) {
        // The cache and the listeners have it already.
        sendWrite(static_cast<IMccs&>(*this), code, requestOf(display, kept), m_pendingWrites.get(), m_keeper.get(),
                  refusalHandler());
        return;
    }
    if (!operates() || !ddcThreadRuns() || !writeNow(display, code, kept.value, nullptr, &kept.before))
        refuseKept(display, code, kept);
}

ValueCheck DdcPlugin::checkKept(int display, int code, int value)
{
    std::shared_ptr<IDdcChannel> channel = getChannel(display, false);
    VcpControlRange range;
    range.listed = channel && channel->getVcpValues(code, &range.values);
    VCPInfo known;
    if (m_cache.find(display, code, known) && known.maximum > 0)
        range.maximum = known.maximum;
    return checkVcpNumber(range, code, value);
}

void DdcPlugin::refuseKept(int display, int code, const DdcKeptWrite& kept, const std::wstring& reason,
                           const std::optional<std::wstring>& monitor)
{
    // The ramp shows it: nobody was promised more.
    if (kept.copy)
        return;
    const DdcWriteRequest request = requestOf(display, kept);
    tellRefused(code, request, reason, monitor);
    VCPInfo known;
    const bool cached = m_cache.find(display, code, known);
    // Read since it was kept: what the monitor holds.
    if (cached && (known.flags & VCPInfo::kReadFromMonitor) != 0 &&
        (kept.sequence == 0 || VCPCache::isNewer(known.sequence, kept.sequence))) {
        publishVcp(display, code, known.type, known.maximum, known.current);
        return;
    }
    if (cached && kept.sequence != 0 && known.sequence == kept.sequence) {
        takeBack(code, request, kept.before ? &*kept.before : nullptr);
        return;
    }
    // The cache was cleared since (the monitor left the desktop): what it held before is all
    // there is to show.
    if (kept.before)
        publishVcp(display, code, kept.before->type, kept.before->maximum, kept.before->current);
}

void DdcPlugin::readForEnumeration(int display, int code)
{
    std::shared_ptr<IDdcChannel> channel = getChannel(display, false);
    if (!channel)
        return;
    int type = 0, maximum = 0, current = 0;
    const VcpAnswer answer = channel->readVcp(code, type, maximum, current);
    if (answer == VcpAnswer::Value)
        m_cache.update(display, code, type, maximum, current, nextVcpSequence());
    else if (answer == VcpAnswer::AboveMaximum)
        onValueAboveMaximum(display, code, false);
}

void DdcPlugin::onValueAboveMaximum(int display, int code, bool publish)
{
    const int maximum = maximumToShow(display, code);
    DebugPrint(L"DdcPlugin: display 0x%x answers VCP 0x%02X above its maximum; its value is unknown\n", display, code);
    if (m_cache.markUnknown(display, code, maximum) && publish)
        publishVcp(display, code, 0, maximum, VcpEventArgs::kUnknown);
}

int DdcPlugin::maximumToShow(int display, int code)
{
    VCPInfo known;
    if (m_cache.find(display, code, known) && known.maximum > 0)
        return known.maximum;
    std::shared_ptr<IDdcChannel> channel = getChannel(display, false);
    std::list<int> values;
    if (channel && channel->getVcpValues(code, &values) && !values.empty())
        return *std::max_element(values.begin(), values.end());
    return kAssumedMaximum;
}

std::vector<int> DdcPlugin::prepareEnumeration(const DisplayInfo& record)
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
    std::shared_ptr<IDdcChannel> channel = getChannel(display, false);
    if (channel && channel->getVcpValues(kVcpVersionCode, nullptr))
        return {kFirmwareLevelCode};
    return {};
}

bool DdcPlugin::isDdcSupported(int display)
{
    bool supported = false;
    return getDdcSupport(display, supported) && supported;
}

bool DdcPlugin::getDdcSupport(int display, bool& supported)
{
    DdcSupportAnswer answer;
    if (!m_ddcSupport.get(resolve(display), answer))
        return false;
    supported = answer.supported;
    return true;
}

bool DdcPlugin::knownVcp(int display, int code, int& type, int& maximum, int& current)
{
    display = resolve(display);
    VCPInfo entry;
    if (!m_cache.find(display, code, entry))
        return false;
    type = entry.type;
    maximum = entry.maximum;
    current = entry.current;
    // Only written so far (a monitor that takes writes and never answers a read): its control
    // still has the range its news gave it.
    if ((entry.flags & VCPInfo::kReadFromMonitor) == 0 && maximum <= 0)
        maximum = maximumToShow(display, code);
    return true;
}

bool DdcPlugin::requestLook(int display, std::shared_ptr<WorkOperation>* look)
{
    return operates() && considerLook(resolve(display), look);
}

void DdcPlugin::decideDdcSupport(const DisplayInfo& record, bool supported)
{
    DdcSupportAnswer answer;
    if (m_displays != nullptr)
        m_displays->getUid(record, answer.identity);
    answer.ownIdentity = isOwnIdentity(record, answer.identity);
    answer.name = record.monitorName;
    answer.supported = supported;
    DdcSupportAnswer before;
    const bool decidedBefore = m_ddcSupport.get(record.displayId, before) && before.identity == answer.identity;
    m_ddcSupport.set(record.displayId, answer);
    if (supported)
        m_states.foundWithDdcCi(record.displayId);
    else
        m_states.foundWithoutDdcCi(record.displayId, GetTickCount64());
    // Kept for whoever looks; nothing in the program reads it back.
    if (auto* storage = dynamic_cast<IStorage*>(product()); storage != nullptr && !answer.identity.empty() &&
        !storage->setDword(IStorage::kUserScope, L"ddc_support", supported ? 1 : 0, answer.identity.c_str()))
        DebugPrint(L"DdcPlugin: \"ddc_support\" of %ls could not be kept (%lu)\n", answer.identity.c_str(), GetLastError());
    if (!decidedBefore || before.supported == supported)
        return;
    DebugPrint(L"DdcPlugin: display 0x%x %s DDC/CI now\n", record.displayId, supported ? L"speaks" : L"no longer speaks");
    DdcSupportEventArgs args(record.displayId, supported);
    m_gate->fireDataEvent(kDdcPluginId, &args);
}

void DdcPlugin::forgetDdcSupportBut(const std::list<DisplayInfo>& records)
{
    std::map<int, DdcSupportAnswer> answers;
    m_ddcSupport.copyTo(answers);
    for (auto it = answers.begin(); it != answers.end();) {
        const bool active = std::any_of(records.begin(), records.end(),
                                        [&](const DisplayInfo& record) { return record.displayId == it->first; });
        it = active ? std::next(it) : answers.erase(it);
    }
    m_ddcSupport.replace(std::move(answers));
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

int DdcPlugin::resolve(int display)
{
    if (display == 0 && m_displays != nullptr)
        return static_cast<int>(m_displays->getCurrentDisplay());
    return display;
}

bool DdcPlugin::operates()
{
    const int state = getState();
    return state == kPluginStarting || state == kPluginRunning;
}

bool DdcPlugin::isReady(int display)
{
    if (isEnumerating(display))
        return false;
    if (hasChannel(display))
        return true;
    considerLook(display);
    return false;
}

bool DdcPlugin::admits(int& display)
{
    if (!operates())
        return false;
    display = resolve(display);
    return isReady(display);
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
    if (!hasChannel(display) || !isDdcThread(display) || m_keeper->reasonOf(display) == DdcHold::Busy)
        return nullptr;
    return getChannel(display, false);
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
    if (!channel || !channel->setVcp(code, value))
        return false;
    // Waited for without holding up the other monitors; it is read back once it answers.
    if (DdcChannel::makesMonitorBusy(code)) {
        watchBusyMonitor(channel->getDisplay(), code);
        return true;
    }
    // A monitor may take the write and ignore it: once its burst has settled, the value is read back.
    // A value its capabilities do not list is one the monitor ignores, not one it settles into:
    // a read that finds another is believed at once.
    int reset = 0;
    std::list<int> listed;
    if (!getResetValue(channel->getDisplay(), code, reset) && channel->getVcpValues(code, &listed) &&
        (listed.empty() || std::find(listed.begin(), listed.end(), value) != listed.end()))
        m_asked.sent(channel->getDisplay(), code, value, GetTickCount64());
    scheduleReadBack(channel->getDisplay(), code);
    return true;
}

bool DdcPlugin::getVcp(int display, int code, int& type, int& maximum, int& current)
{
    std::shared_ptr<IDdcChannel> channel = channelOnDdcThread(display);
    if (!channel)
        return false;
    const VcpAnswer answer = channel->readVcp(code, type, maximum, current);
    if (answer == VcpAnswer::Unsupported && code != kVcpVersionCode)
        onUnsupportedAnswer(channel->getDisplay(), code);
    if (answer == VcpAnswer::AboveMaximum && code != kVcpVersionCode)
        onValueAboveMaximum(channel->getDisplay(), code, true);
    return answer == VcpAnswer::Value;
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
