/*
 * Wraps the base channel's reads and writes in retries on the Windows monitor-configuration back
 * end: a failing transaction of a listed code re-enumerates that back end and runs again, up to
 * kWindowsAttempts runs in all. Reads also give up listed codes that never reply, remember codes
 * that answered, skip orientation on one model and translate orientation answers. Display-mode
 * writes choose their own pause; every other transaction waits the fixed gap.
 */
#include "DdcChannel_Tavo.h"

#include "CurrentSdkApi.h"

#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <DriverInfo.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IProduct.h>

namespace VMK {

namespace {

// The driver code of the Windows monitor-configuration back end.
constexpr std::int32_t kWindowsApiCode = 3;
constexpr std::int32_t kDriverInfoVersion = 100;

// A model whose orientation answer cannot be trusted: it is not asked at all.
constexpr const wchar_t* kNoOrientationModel = L"KWZ9B1C";

} // namespace

DdcChannel_Tavo::DdcChannel_Tavo(IProduct* product, int display) : DdcChannel(product, display) {}

DdcChannel_Tavo::DdcChannel_Tavo(IProduct* product, int display, DeferCheck defer)
    : DdcChannel(product, display, defer)
{
}

template <typename Transaction, typename Failed>
auto DdcChannel_Tavo::withRetries(int code, Transaction once, Failed failed)
{
    // The first run happens whatever retries(code) says. Re-enumeration happens once, before the
    // second run, not between later runs: with kWindowsAttempts at 4 there is one run, one
    // re-enumeration, then up to three more runs.
    auto outcome = once();
    if (!failed(outcome) || !retries(code))
        return outcome;
    if (ISdkAPI* backEnd = api())
        backEnd->reenumerate();
    for (int attempt = 1; attempt < kWindowsAttempts && failed(outcome); ++attempt)
        outcome = once();
    return outcome;
}

bool DdcChannel_Tavo::setVcp(int code, int value)
{
    return withRetries(code, [&] { return writeOnce(code, value); }, [](bool written) { return !written; });
}

VcpAnswer DdcChannel_Tavo::readVcp(int code, int& type, int& maximum, int& current)
{
    // Such a monitor reports no orientation: answering would hand on values nobody read.
    if (code == kOrientationCode && modelId().find(kNoOrientationModel) != std::wstring::npos)
        return VcpAnswer::Failed;
    const VcpAnswer answer = readWithRetries(code, type, maximum, current);
    if (answer == VcpAnswer::Value && code == kOrientationCode)
        current = orientationValue(current);
    return answer;
}

VcpAnswer DdcChannel_Tavo::readWithRetries(int code, int& type, int& maximum, int& current)
{
    // A given-up code gets NoReply with zeroed outputs, without any request reaching the monitor.
    if (givenUp_.count(code) != 0) {
        type = maximum = current = 0;
        return VcpAnswer::NoReply;
    }
    const VcpAnswer answer = withRetries(code, [&] { return DdcChannel::readVcp(code, type, maximum, current); },
                                         [](VcpAnswer outcome) { return mayPass(outcome); });
    // Any outcome mayPass rejects counts as a reply to this code, so later silence is taken for a
    // missed reply, not a dead code.
    if (!mayPass(answer))
        answered_.insert(code);
    // A code is given up only when its retries could actually run and it never answered before on
    // this channel.
    if (answer == VcpAnswer::NoReply && answered_.count(code) == 0 && retries(code)) {
        DebugPrint(L"Display 0x%x never answers its listed VCP 0x%02X; it is not asked again.\n", getDisplay(), code);
        givenUp_.insert(code);
    }
    return answer;
}

DWORD DdcChannel_Tavo::delayAfter(int, bool, int)
{
    return kTransactionGapMs;
}

DWORD DdcChannel_Tavo::writeDelay(int code, int value, bool written)
{
    // A refused mode change waits only the short gap; an accepted one gives the monitor time to
    // settle.
    if (code == kDisplayModeCode)
        return written ? kDisplayModeSettleMs : kDisplayModeRefusedMs;
    return delayAfter(code, true, value);
}

int DdcChannel_Tavo::orientationValue(int answer) noexcept
{
    switch (answer) {
    case 1:
        return 0xF1;
    case 2:
        return 0xF3;
    case 3:
        return 0xF2;
    case 4:
        return 0xF0;
    default:
        return answer;
    }
}

bool DdcChannel_Tavo::retries(int code)
{
    return isDdcSupported() && getVcpValues(code, nullptr) && servedByWindows();
}

bool DdcChannel_Tavo::servedByWindows()
{
    ISdkAPI* backEnd = api();
    if (backEnd == nullptr)
        return false;
    sDriverInfo info{};
    info.version = kDriverInfoVersion;
    return backEnd->getDriverInfo(getDisplay(), &info) && info.ApiCode == kWindowsApiCode;
}

std::wstring DdcChannel_Tavo::modelId()
{
    // Without a product or a displays-plug-in record the id is empty, so readVcp's model check
    // never matches.
    if (product() == nullptr)
        return {};
    auto* displays = dynamic_cast<IDisplay*>(product()->getPlugin(kDisplaysPluginId));
    DisplayInfo record;
    if (displays == nullptr || !displays->getDisplayInfo(static_cast<DWORD>(getDisplay()), record))
        return {};
    return record.modelId;
}

} // namespace VMK
