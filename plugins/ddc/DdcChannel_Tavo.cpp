#include "DdcChannel_Tavo.h"

#include "CurrentSdkApi.h"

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

template <typename Transaction>
bool DdcChannel_Tavo::withRetries(int code, Transaction once)
{
    bool done = once();
    if (done || !retries(code))
        return done;
    if (ISdkAPI* api = currentSdkApi())
        api->reenumerate();
    for (int attempt = 1; attempt < kWindowsAttempts && !done; ++attempt)
        done = once();
    return done;
}

bool DdcChannel_Tavo::setVcp(int code, int value)
{
    return withRetries(code, [&] { return writeOnce(code, value); });
}

bool DdcChannel_Tavo::getVcp(int code, int& type, int& maximum, int& current)
{
    // Such a monitor reports no orientation: answering would hand on values nobody read.
    if (code == kOrientationCode && modelId().find(kNoOrientationModel) != std::wstring::npos)
        return false;
    if (!readWithRetries(code, type, maximum, current))
        return false;
    if (code == kOrientationCode)
        current = orientationValue(current);
    return true;
}

bool DdcChannel_Tavo::readWithRetries(int code, int& type, int& maximum, int& current)
{
    return withRetries(code, [&] { return DdcChannel::getVcp(code, type, maximum, current); });
}

DWORD DdcChannel_Tavo::delayAfter(int, bool, int)
{
    return kTransactionGapMs;
}

DWORD DdcChannel_Tavo::writeDelay(int code, int value, bool written)
{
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
    ISdkAPI* api = currentSdkApi();
    if (api == nullptr)
        return false;
    sDriverInfo info{};
    info.version = kDriverInfoVersion;
    return api->getDriverInfo(getDisplay(), &info) && info.ApiCode == kWindowsApiCode;
}

std::wstring DdcChannel_Tavo::modelId()
{
    if (product() == nullptr)
        return {};
    auto* displays = dynamic_cast<IDisplay*>(product()->getPlugin(kDisplaysPluginId));
    DisplayInfo record;
    if (displays == nullptr || !displays->getDisplayInfo(static_cast<DWORD>(getDisplay()), record))
        return {};
    return record.modelId;
}

} // namespace VMK
