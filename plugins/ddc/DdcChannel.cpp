#include "DdcChannel.h"

#include "CurrentSdkApi.h"
#include "IDdc_Native.h"
#include "WmiBrightnessProbe.h"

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
    ISdkAPI* api = currentSdkApi();
    if (api == nullptr || !api->open())
        return false;
    g_openCount = 1;
    return true;
}

bool DdcChannel::close()
{
    MapLock::Guard guard(g_openLock);
    // A close without an open (the count is already 0) has nothing to undo.
    if (g_openCount > 0 && --g_openCount == 0) {
        if (ISdkAPI* api = currentSdkApi())
            api->close();
    }
    return true;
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
        if (ISdkAPI* api = currentSdkApi())
            written = api->setVcp(display_, code, value & 0xFFFF);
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
    waitDelay();
    const DdcPacing::State begun = pacing_.snapshot();
    type = maximum = current = 0;
    bool read = false;
    if (open()) {
        if (ISdkAPI* api = currentSdkApi())
            read = api->getVcp(display_, code, &type, &maximum, &current);
        close();
    }
    pacing_.finish(begun, DdcPacing::now(), delayAfter(code, false, 0));
    return read;
}

bool DdcChannel::sendRaw(const BYTE* bytes, int length)
{
    waitDelay();
    const DdcPacing::State begun = pacing_.snapshot();
    bool sent = false;
    if (open()) {
        int sentLength = length;
        if (ISdkAPI* api = currentSdkApi())
            sent = api->sendRaw(display_, bytes, &sentLength);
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
        if (ISdkAPI* api = currentSdkApi())
            received = api->receiveRaw(display_, buffer, length);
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
    loadCapabilities(checkDdcSupport());
}

bool DdcChannel::answersAfterRestart(const std::function<bool()>& answers)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (answers())
            return true;
        Sleep(kTransactionGapMs);
        DebugPrint(L"re-check DDC support.\n");
    }
    DebugPrint(L"re-start driver, then re-check DDC support.\n");
    if (ISdkAPI* api = currentSdkApi())
        api->reenumerate();
    Sleep(kTransactionGapMs);
    return answers();
}

bool DdcChannel::checkDdcSupport()
{
    bool switchedBackEnd = false;
    for (;;) {
        if (answersAfterRestart([this] { return answersMccsVersion(); }))
            return true;

        if (product_ == nullptr)
            return false;
        auto* displays = dynamic_cast<IDisplay*>(product_->getPlugin(kDisplaysPluginId));
        if (displays == nullptr)
            return false;
        DisplayInfo record;
        displays->getDisplayInfo(static_cast<DWORD>(display_), record);
        // A built-in panel without DDC/CI is normal; no other back end would reach it either.
        if (isInternalPanel(record, g_brightnessProbe))
            return false;

        // An external monitor that does not answer here may answer through the display SDK.
        // The switch happens once; a second failure is the answer.
        auto* native = dynamic_cast<IDdc_Native*>(product_->getPlugin(kDdcPluginId));
        if (native == nullptr || native->isNativeDriver() || switchedBackEnd)
            return false;
        native->useNativeDriver();
        switchedBackEnd = true;
    }
}

DWORD DdcChannel::delayAfter(int code, bool isWrite, int)
{
    if (isWrite && (code == kRestoreFactoryDefaults || code == kRestoreColourDefaults || code == kAutoSetup ||
                    code == kInputSource))
        return 0xFFFFFFFF;
    return kTransactionGapMs;
}

void DdcChannel::waitForMonitor(DWORD)
{
    pollUntilAnswered(kVcpVersionCode, [](bool, int, int version) { return isMccsVersion(version); });
}

void DdcChannel::pollUntilAnswered(int code, const std::function<bool(bool read, int maximum, int current)>& answered)
{
    if (!open())
        return;
    for (int poll = 0; poll < kMonitorPolls; ++poll) {
        int type = 0, maximum = 0, current = 0;
        ISdkAPI* api = currentSdkApi();
        const bool read = api != nullptr && api->getVcp(display_, code, &type, &maximum, &current);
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

void DdcChannel::loadCapabilities(bool ddcSupported)
{
    ddcSupported_ = ddcSupported;
    table_.clear();
    if (!ddcSupported)
        return;

    auto* storage = product_ != nullptr ? dynamic_cast<IStorage*>(product_) : nullptr;
    std::wstring subKey;
    const bool keyed = storage != nullptr && storageSubKey(subKey);

    std::wstring text;
    if (keyed && storage->getString(IStorage::kUserScope, kCapabilitiesValue, text, subKey.c_str())) {
        const VcpCapabilities stored = VcpCapabilities::parse(text);
        // A stored string that lists nothing is not trusted: it would make the display
        // "no DDC/CI" for good. The monitor is asked again.
        if (stored.isUsable()) {
            useCapabilities(stored);
            return;
        }
    }
    VcpCapabilities read;
    if (!readCapabilitiesFromMonitor(read, text)) {
        // Without a listed code the channel has nothing to work with.
        ddcSupported_ = false;
        return;
    }
    useCapabilities(read);
    if (keyed)
        storage->setString(IStorage::kUserScope, kCapabilitiesValue, text, subKey.c_str());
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

bool DdcChannel::readCapabilitiesFromMonitor(VcpCapabilities& capabilities, std::wstring& text)
{
    Sleep(kTransactionGapMs);
    if (ISdkAPI* api = currentSdkApi())
        api->open();
    bool read = false;
    for (int attempt = 0; attempt < kCapabilitiesAttempts && !read; ++attempt) {
        if (attempt > 0)
            Sleep(kTransactionGapMs);
        ISdkAPI* api = currentSdkApi();
        std::wstring reply;
        if (api == nullptr || !api->getCapabilityString(display_, reply))
            continue;
        capabilities = VcpCapabilities::parse(reply);
        // A garbled reply is one more failed attempt, not the display's capabilities.
        if (capabilities.isUsable()) {
            text = std::move(reply);
            read = true;
        } else {
            DebugPrint(L"The capabilities of display 0x%x list no VCP code; reading them again.\n", display_);
        }
    }
    if (ISdkAPI* api = currentSdkApi())
        api->close();
    return read;
}

void DdcChannel::useCapabilities(const VcpCapabilities& capabilities)
{
    for (const auto& [code, entry] : capabilities.table)
        table_.set(code, entry);
    MapLock::Guard guard(modelLock_);
    model_ = capabilities.model;
}

bool DdcChannel::answersMccsVersion()
{
    int type = 0, maximum = 0, version = 0;
    return getVcp(kVcpVersionCode, type, maximum, version) && isMccsVersion(version);
}

} // namespace VMK
