#include "DdcChannel.h"

#include "CurrentSdkApi.h"
#include "IDdc_Native.h"
#include "WmiBrightnessProbe.h"

#include <CapabilitiesClosure.h>

#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IStorage.h>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace VMK {

namespace {

constexpr const wchar_t* kCapabilitiesValue = L"capstring";

// Writes that keep the monitor from answering for a while.
constexpr int kRestoreFactoryDefaults = 0x04;
constexpr int kRestoreColourDefaults = 0x08;
constexpr int kAutoSetup = 0x1E;
constexpr int kInputSource = 0x60;

// How many channels of all displays hold the back end open. Only opens that succeeded count,
// so a failed open cannot make later ones answer true without the back end being open.
MapLock g_openLock;
int g_openCount = 0;

// The internal-panel test's WMI answer, asked once per process.
WmiBrightnessProbe g_brightnessProbe;

} // namespace

DdcChannel::DdcChannel(IProduct* product, int display) : product_(product), display_(display)
{
    // This class's own check, also when a derived channel is being built.
    loadCapabilities(DdcChannel::checkDdcSupport());
}

DdcChannel::DdcChannel(IProduct* product, int display, DeferCheck) : product_(product), display_(display) {}

bool DdcChannel::open()
{
    MapLock::Guard guard(g_openLock);
    if (g_openCount > 0) {
        ++g_openCount;
        return true;
    }
    ISdkAPI* backEnd = api();
    if (backEnd == nullptr || !backEnd->open())
        return false;
    g_openCount = 1;
    return true;
}

bool DdcChannel::close()
{
    MapLock::Guard guard(g_openLock);
    // A close without an open (the count is already 0) has nothing to undo.
    if (g_openCount > 0 && --g_openCount == 0) {
        if (ISdkAPI* backEnd = api())
            backEnd->close();
    }
    return true;
}

ISdkAPI* DdcChannel::api() const
{
    return sdkApiFor(display_);
}

bool DdcChannel::setVcp(int code, int value)
{
    return writeOnce(code, value);
}

bool DdcChannel::writeOnce(int code, int value)
{
    waitDelay();
    const DdcPacing::State begun = pacing_.snapshot();
    bool written = false;
    if (open()) {
        if (ISdkAPI* backEnd = api())
            written = backEnd->setVcp(display_, code, value & 0xFFFF);
        close();
    }
    pacing_.finish(begun, DdcPacing::now(), writeDelay(code, value, written));
    return written;
}

DWORD DdcChannel::writeDelay(int code, int value, bool)
{
    return delayAfter(code, true, value);
}

void DdcChannel::addCapability(const CapEntry& entry)
{
    table_.set(entry.code, entry);
}

bool DdcChannel::getVcp(int code, int& type, int& maximum, int& current)
{
    return readVcp(code, type, maximum, current) == VcpAnswer::Value;
}

VcpAnswer DdcChannel::readVcp(int code, int& type, int& maximum, int& current)
{
    if (code == kVcpVersionCode && ddcSupported_ && !versionRead_) {
        type = 0;
        maximum = kAnsweredVersionMaximum;
        current = version_;
        return VcpAnswer::Value;
    }
    const VcpAnswer answer = readFromMonitor(code, type, maximum, current);
    // A back end that hands on a value above the maximum sent with it: a continuous control
    // shows the end of its range. A listed value stays what it is, whatever maximum came.
    CapEntry listed;
    if (answer == VcpAnswer::Value && code != kVcpVersionCode && maximum > 0 && current > maximum &&
        !(table_.get(code, listed) && !listed.values.empty()))
        current = maximum;
    // The monitor has told: the code is not one it has, whatever its capabilities say.
    if (answer == VcpAnswer::Unsupported && code != kVcpVersionCode && table_.erase(code))
        DebugPrint(L"Display 0x%x answers its listed VCP 0x%02X as unsupported.\n", display_, code);
    return answer;
}

VcpAnswer DdcChannel::readFromMonitor(int code, int& type, int& maximum, int& current)
{
    waitDelay();
    const DdcPacing::State begun = pacing_.snapshot();
    type = maximum = current = 0;
    VcpAnswer answer = VcpAnswer::Failed;
    if (open()) {
        if (ISdkAPI* backEnd = api())
            answer = backEnd->readVcp(display_, code, &type, &maximum, &current);
        close();
    }
    pacing_.finish(begun, DdcPacing::now(), delayAfter(code, false, 0));
    return answer;
}

DWORD DdcChannel::busyWaitAfter(VcpAnswer answer)
{
    if (answer != VcpAnswer::Busy)
        busyWaitMs_ = 0;
    else
        busyWaitMs_ = busyWaitMs_ == 0 ? kFirstBusyWaitMs : std::min(2 * busyWaitMs_, kLongestBusyWaitMs);
    return busyWaitMs_;
}

int DdcChannel::mccsVersion()
{
    return ddcSupported_ ? version_.load() : 0;
}

bool DdcChannel::showsDdcCiNow()
{
    int type = 0, maximum = 0, version = 0;
    const VcpAnswer answer = readFromMonitor(kVcpVersionCode, type, maximum, version);
    return answer == VcpAnswer::Value ? isMccsVersion(version) : showsDdcCi(answer);
}

VcpAnswer DdcChannel::askWhetherAnswering()
{
    int type = 0, maximum = 0, current = 0;
    return readFromMonitor(versionRead_ ? kVcpVersionCode : kLuminanceCode, type, maximum, current);
}

bool DdcChannel::readsLuminance()
{
    int type = 0, maximum = 0, current = 0;
    return readFromMonitor(kLuminanceCode, type, maximum, current) == VcpAnswer::Value &&
           isSensibleLuminance(maximum, current);
}

bool DdcChannel::readsLuminanceOnceFree()
{
    return askPatiently([this] {
        int type = 0, maximum = 0, current = 0;
        const VcpAnswer answer = readFromMonitor(kLuminanceCode, type, maximum, current);
        // A range without the value in it is an answer, and no proof.
        return answer == VcpAnswer::Value && !isSensibleLuminance(maximum, current) ? VcpAnswer::AboveMaximum : answer;
    });
}

bool DdcChannel::askPatiently(const std::function<VcpAnswer()>& ask)
{
    int attempt = 0;
    return askPatiently(ask, attempt, kCapabilitiesAttempts);
}

bool DdcChannel::askPatiently(const std::function<VcpAnswer()>& ask, int& attempt, int endAttempt)
{
    const int firstAttempt = attempt;
    DWORD wait = kTransactionGapMs;
    DWORD busyWaited = 0;
    for (; attempt < endAttempt; ++attempt) {
        if (attempt > firstAttempt)
            Sleep(wait);
        const VcpAnswer answer = ask();
        const DWORD busyWait = busyWaitAfter(answer);
        if (answer == VcpAnswer::Value || !mayPass(answer)) {
            attempt = kCapabilitiesAttempts;
            return answer == VcpAnswer::Value;
        }
        // A busy monitor is asked again once it has had its time, while the patience lasts.
        wait = std::max(kTransactionGapMs, busyWait);
        busyWaited += wait - kTransactionGapMs;
        if (busyWaited > kBusyPatienceMs) {
            attempt = kCapabilitiesAttempts;
            return false;
        }
    }
    return false;
}

bool DdcChannel::isSensibleLuminance(int maximum, int current) noexcept
{
    return maximum > 0 && current <= maximum;
}

bool DdcChannel::sendRaw(const BYTE* bytes, int length)
{
    waitDelay();
    const DdcPacing::State begun = pacing_.snapshot();
    bool sent = false;
    if (open()) {
        int sentLength = length;
        if (ISdkAPI* backEnd = api())
            sent = backEnd->sendRaw(display_, bytes, &sentLength);
        close();
    }
    pacing_.finish(begun, DdcPacing::now(), kTransactionGapMs);
    return sent;
}

bool DdcChannel::receiveRaw(BYTE* buffer, int* length)
{
    waitDelay();
    const DdcPacing::State begun = pacing_.snapshot();
    bool received = false;
    if (open()) {
        if (ISdkAPI* backEnd = api())
            received = backEnd->receiveRaw(display_, buffer, length);
        close();
    }
    pacing_.finish(begun, DdcPacing::now(), kTransactionGapMs);
    return received;
}

bool DdcChannel::getVcpValues(int code, std::list<int>* values)
{
    if (!ddcSupported_)
        return false;
    CapEntry entry;
    if (!table_.get(code, entry))
        return false;
    if (values != nullptr)
        *values = entry.values;
    return entry.listed;
}

bool DdcChannel::hasVcpValue(int code, int value)
{
    std::list<int> values;
    return getVcpValues(code, &values) && std::find(values.begin(), values.end(), value) != values.end();
}

void DdcChannel::setDelay(int milliseconds)
{
    pacing_.set(static_cast<DWORD>(milliseconds));
}

void DdcChannel::waitDelay()
{
    const DdcPacing::State state = pacing_.snapshot();
    if (state.delay >= DdcPacing::kWaitForMonitor) {
        // The transaction that follows sets the pacing anew.
        waitForMonitor(state.delay);
        return;
    }
    if (state.delay == 0)
        return;
    const DWORD now = DdcPacing::now();
    if (const DWORD rest = DdcPacing::remaining(state, now))
        Sleep(rest);
    pacing_.finish(state, now, 0);
}

int DdcChannel::getDisplay()
{
    return display_;
}

std::wstring DdcChannel::getCapabilityModel(std::wstring& model)
{
    MapLock::Guard guard(modelLock_);
    model = model_;
    return model;
}

void DdcChannel::reloadCapabilities()
{
    versionRead_ = false;
    loadCapabilities(checkDdcSupport());
}

bool DdcChannel::answersAfterRestart(const std::function<bool()>& answers, bool restart)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (answers())
            return true;
        Sleep(kTransactionGapMs);
        DebugPrint(L"re-check DDC support.\n");
    }
    if (restart) {
        DebugPrint(L"re-start driver, then re-check DDC support.\n");
        if (ISdkAPI* backEnd = api())
            backEnd->reenumerate();
    }
    Sleep(kTransactionGapMs);
    return answers();
}

bool DdcChannel::checkDdcSupport()
{
    // The display SDK has just found every monitor, or had found them before: finding them all
    // again would ask every monitor once more. So only this back end is restarted.
    if (answersOnThisPath(true))
        return true;
    // A whole reply ("unsupported", a value above its maximum) shows that this back end reaches
    // the monitor: its capabilities or brightness tell the rest. Null messages, replies that did
    // not read or none at all may be this back end's timing, which another may meet.
    if (repliedWhole_)
        return false;
    IDdc_Native* native = displaySdkToTry();
    if (native == nullptr)
        return false;
    if (native->triesLater(display_)) {
        deferredTrial_ = DeferredTrial::Check;
        return false;
    }
    return answersOnDisplaySdk(native);
}

bool DdcChannel::answersOnThisPath(bool restart)
{
    showedDdcCi_ = false;
    repliedWhole_ = false;
    busySinceTick_ = 0;
    if (answersAfterRestart([this] { return answersMccsVersion(); }, restart))
        return true;
    // Slow firmware is not missing firmware: it is given the time it asks for.
    return busySinceTick_ != 0 && answersOnceNotBusy();
}

bool DdcChannel::answersOnDisplaySdk(IDdc_Native* native)
{
    // What the back end of the rest showed of the monitor, for when the display SDK reaches it no
    // better and it goes back there.
    const bool showedBefore = showedDdcCi_;
    // Only this display goes there; a second failure is the answer.
    native->routeToNativeDriver(display_, true);
    if (answersOnThisPath(false))
        return true;
    // It answers nothing through the display SDK: it goes back to the back end of the rest, with
    // what it showed there.
    if (!showedDdcCi_) {
        native->routeToNativeDriver(display_, false);
        showedDdcCi_ = showedBefore;
    }
    return false;
}

bool DdcChannel::hasDeferredTrial() const noexcept
{
    return deferredTrial_ != DeferredTrial::None;
}

void DdcChannel::tryDeferredTrial()
{
    const DeferredTrial trial = deferredTrial_;
    deferredTrial_ = DeferredTrial::None;
    if (trial == DeferredTrial::Check) {
        IDdc_Native* native = displaySdkToTry();
        loadCapabilities(native != nullptr && answersOnDisplaySdk(native));
    } else if (trial == DeferredTrial::Capabilities) {
        loadCapabilities(true, true);
    }
}

IDdc_Native* DdcChannel::displaySdkToTry()
{
    if (product_ == nullptr)
        return nullptr;
    auto* displays = dynamic_cast<IDisplay*>(product_->getPlugin(kDisplaysPluginId));
    if (displays == nullptr)
        return nullptr;
    DisplayInfo record;
    displays->getDisplayInfo(static_cast<DWORD>(display_), record);
    // A built-in panel without DDC/CI is normal; no other back end would reach it either.
    if (isInternalPanel(record, g_brightnessProbe))
        return nullptr;
    auto* native = dynamic_cast<IDdc_Native*>(product_->getPlugin(kDdcPluginId));
    if (native == nullptr || native->isNativeDriver() || native->isNativeDriverFor(display_))
        return nullptr;
    return native;
}

bool DdcChannel::makesMonitorBusy(int code) noexcept
{
    return code == kRestoreFactoryDefaults || code == kRestoreColourDefaults || code == kAutoSetup ||
           code == kInputSource;
}

DWORD DdcChannel::delayAfter(int code, bool isWrite, int)
{
    if (isWrite && makesMonitorBusy(code))
        return 0xFFFFFFFF;
    return kTransactionGapMs;
}

void DdcChannel::waitForMonitor(DWORD)
{
    if (versionRead_) {
        pollUntilAnswered(kVcpVersionCode, [](bool, int, int version) { return isMccsVersion(version); });
        return;
    }
    pollUntilAnswered(kLuminanceCode, [](bool read, int maximum, int current) {
        return read && isSensibleLuminance(maximum, current);
    });
}

void DdcChannel::pollUntilAnswered(int code, const std::function<bool(bool read, int maximum, int current)>& answered)
{
    if (!open())
        return;
    for (int poll = 0; poll < kMonitorPolls; ++poll) {
        int type = 0, maximum = 0, current = 0;
        ISdkAPI* backEnd = api();
        const bool read = backEnd != nullptr && backEnd->getVcp(display_, code, &type, &maximum, &current);
        Sleep(kTransactionGapMs);
        if (answered(read, maximum, current))
            break;
    }
    close();
}

bool DdcChannel::isInternalPanel(const DisplayInfo& record, WmiBrightnessProbe& probe)
{
    // The enumeration's values differ in type between SDKs; compared as the record keeps them.
    for (const auto technology : {DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INTERNAL, DISPLAYCONFIG_OUTPUT_TECHNOLOGY_LVDS,
                                  DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EMBEDDED,
                                  DISPLAYCONFIG_OUTPUT_TECHNOLOGY_UDI_EMBEDDED})
        if (record.outputTechnology == static_cast<std::int32_t>(technology))
            return true;
    return probe.instanceName().find(L"\\" + record.pnpId + L"\\") != std::wstring::npos;
}

void DdcChannel::loadCapabilities(bool versionAnswered, bool resumed)
{
    table_.clear();
    if (!resumed) {
        capabilitiesAttempt_ = 0;
        unclosed_.clear();
    }
    // A deferred trial waits until the other displays are enumerated.
    if (hasDeferredTrial() || (!versionAnswered && !showedDdcCi_)) {
        ddcSupported_ = false;
        version_ = 0;
        return;
    }
    VcpCapabilities capabilities;
    if (!obtainCapabilities(capabilities)) {
        // The version read stays for when the capabilities are read through the display SDK.
        if (hasDeferredTrial()) {
            ddcSupported_ = false;
            return;
        }
        // Without a string its brightness is the monitor's one proof, and all there is to work with.
        if (!readsLuminanceOnceFree()) {
            ddcSupported_ = false;
            version_ = 0;
            return;
        }
        capabilities.table[kLuminanceCode] = CapEntry{kLuminanceCode, true, {}};
    }
    useCapabilities(capabilities);
    if (!versionRead_)
        version_ = capabilities.mccsVersion != 0 ? capabilities.mccsVersion : kAssumedMccsVersion;
    // Whether its string names it or not, a display that speaks DDC/CI has a version.
    CapEntry version;
    if (!table_.get(kVcpVersionCode, version))
        addCapability(CapEntry{kVcpVersionCode, true, {}});
    ddcSupported_ = true;
}

bool DdcChannel::obtainCapabilities(VcpCapabilities& capabilities)
{
    auto* storage = product_ != nullptr ? dynamic_cast<IStorage*>(product_) : nullptr;
    std::wstring subKey;
    const bool keyed = storage != nullptr && storageSubKey(subKey);

    std::wstring text;
    if (keyed && storage->getString(IStorage::kUserScope, kCapabilitiesValue, text, subKey.c_str())) {
        capabilities = VcpCapabilities::parse(text);
        // A stored string that lists nothing, or was cut short, is not trusted: it would make
        // the display "no DDC/CI" or short of controls for good. The monitor is asked again.
        if (IsWholeCapabilities(text) && capabilities.isUsable())
            return true;
        capabilities = VcpCapabilities{};
    }
    if (!readCapabilitiesOnThisPath(capabilities, text) &&
        (hasDeferredTrial() || !readCapabilitiesOnDisplaySdk(capabilities, text)))
        return !hasDeferredTrial() && takeUnclosedCapabilities(capabilities);
    // Only a cache: a string that could not be kept is read from the monitor again next time.
    if (keyed && !storage->setString(IStorage::kUserScope, kCapabilitiesValue, text, subKey.c_str()))
        DebugPrint(L"DdcChannel: the capabilities of %ls could not be kept (%lu)\n", subKey.c_str(), GetLastError());
    return true;
}

bool DdcChannel::takeUnclosedCapabilities(VcpCapabilities& capabilities)
{
    const std::wstring* text = unclosed_.agreed();
    if (text == nullptr)
        return false;
    VcpCapabilities parsed = VcpCapabilities::parse(*text);
    if (!parsed.isUsable())
        return false;
    DebugPrint(L"Display 0x%x sends its capabilities with their VCP list left open on every path; taking the codes "
               L"it lists.\n",
               display_);
    capabilities = std::move(parsed);
    return true;
}

bool DdcChannel::storageSubKey(std::wstring& subKey) const
{
    auto* displays = dynamic_cast<IDisplay*>(product_->getPlugin(kDisplaysPluginId));
    DisplayInfo record;
    if (displays == nullptr || !displays->getDisplayInfo(static_cast<DWORD>(display_), record))
        return false;
    std::wstring uid;
    displays->getUid(record, uid);
    subKey = uid + L"-" + std::to_wstring(record.videoInput);
    return true;
}

bool DdcChannel::readCapabilitiesOnThisPath(VcpCapabilities& capabilities, std::wstring& text)
{
    if (capabilitiesAttempt_ >= kCapabilitiesAttempts)
        return false;
    IDdc_Native* native = capabilitiesAttempt_ == 0 ? displaySdkToTry() : nullptr;
    const bool othersFirst = native != nullptr && native->triesLater(display_);
    if (readCapabilitiesFromMonitor(capabilities, text, UnclosedCapabilities::Path::ThisBackEnd,
                                    capabilitiesAttempt_, othersFirst ? 1 : kCapabilitiesAttempts))
        return true;
    if (capabilitiesAttempt_ < kCapabilitiesAttempts)
        deferredTrial_ = DeferredTrial::Capabilities;
    return false;
}

bool DdcChannel::readCapabilitiesFromMonitor(VcpCapabilities& capabilities, std::wstring& text,
                                             UnclosedCapabilities::Path path, int& attempt, int endAttempt)
{
    Sleep(kTransactionGapMs);
    if (ISdkAPI* backEnd = api())
        backEnd->open();
    const bool read = askPatiently([&] {
        ISdkAPI* backEnd = api();
        std::wstring reply;
        const VcpAnswer answer = backEnd != nullptr ? backEnd->readCapabilities(display_, reply) : VcpAnswer::Failed;
        unclosed_.tried(path);
        if (answer != VcpAnswer::Value)
            return answer;
        // A garbled or cut reply is one more failed attempt, not the display's capabilities.
        VcpCapabilities parsed = VcpCapabilities::parse(reply);
        if (!IsWholeCapabilities(reply) || !parsed.isUsable()) {
            unclosed_.gave(path, reply);
            DebugPrint(L"The capabilities of display 0x%x came cut short or list no VCP code; reading them again.\n",
                       display_);
            return VcpAnswer::Unreadable;
        }
        capabilities = std::move(parsed);
        text = std::move(reply);
        return VcpAnswer::Value;
    }, attempt, endAttempt);
    if (ISdkAPI* backEnd = api())
        backEnd->close();
    return read;
}

bool DdcChannel::readCapabilitiesOnDisplaySdk(VcpCapabilities& capabilities, std::wstring& text)
{
    // A monitor that answers its values here may still be too slow for this back end's waits
    // for its capabilities, which the display SDK's may meet.
    IDdc_Native* native = displaySdkToTry();
    if (native == nullptr)
        return false;
    if (native->triesLater(display_)) {
        deferredTrial_ = DeferredTrial::Capabilities;
        return false;
    }
    native->routeToNativeDriver(display_, true);
    int attempt = 0;
    if (readCapabilitiesFromMonitor(capabilities, text, UnclosedCapabilities::Path::DisplaySdk, attempt))
        return true;
    native->routeToNativeDriver(display_, false);
    return false;
}

void DdcChannel::useCapabilities(const VcpCapabilities& capabilities)
{
    for (const auto& [code, entry] : capabilities.table)
        table_.set(code, entry);
    MapLock::Guard guard(modelLock_);
    model_ = capabilities.model;
}

bool DdcChannel::answersOnceNotBusy()
{
    const ULONGLONG giveUpTick = busySinceTick_ + kBusyPatienceMs;
    while (GetTickCount64() < giveUpTick) {
        if (answersMccsVersion())
            return true;
        if (busyWaitMs_ == 0)
            return false; // it answered, and not as a busy monitor does
    }
    return false;
}

bool DdcChannel::answersMccsVersion()
{
    int type = 0, maximum = 0, version = 0;
    const VcpAnswer answer = readFromMonitor(kVcpVersionCode, type, maximum, version);
    // A busy monitor is asked again only once it has had the time its null message asks for.
    if (const DWORD wait = busyWaitAfter(answer)) {
        if (busySinceTick_ == 0)
            busySinceTick_ = GetTickCount64();
        pacing_.set(wait);
    }
    if (answer == VcpAnswer::Value && isMccsVersion(version)) {
        version_ = version;
        versionRead_ = true;
        return true;
    }
    // A version above 3.x is no MCCS this program knows; any other answer shows the monitor there.
    if (answer != VcpAnswer::Value && showsDdcCi(answer))
        showedDdcCi_ = true;
    if (answer == VcpAnswer::Unsupported || answer == VcpAnswer::AboveMaximum)
        repliedWhole_ = true;
    return false;
}

} // namespace VMK
