#include "DdcChannel_DisplayLink.h"

#include "CurrentSdkApi.h"

#include <DebugPrint.h>

namespace VMK {

DdcChannel_DisplayLink::DdcChannel_DisplayLink(IProduct* product, int display)
    : DdcChannel_Tavo(product, display, DeferCheck{})
{
    DdcChannel_DisplayLink::reloadCapabilities();
}

bool DdcChannel_DisplayLink::getVcp(int code, int& type, int& maximum, int& current)
{
    if (code == kVcpVersionCode && isDdcSupported()) {
        type = 0;
        maximum = kAnsweredVersionMaximum;
        current = kAnsweredVersion;
        return true;
    }
    return DdcChannel_Tavo::getVcp(code, type, maximum, current);
}

void DdcChannel_DisplayLink::reloadCapabilities()
{
    DdcChannel::reloadCapabilities();
    // Only a display whose capabilities were obtained speaks DDC/CI at all.
    if (isDdcSupported())
        addCapability(CapEntry{kVcpVersionCode, true, {}});
}

bool DdcChannel_DisplayLink::checkDdcSupport()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (readsLuminance())
            return true;
        Sleep(kTransactionGapMs);
        DebugPrint(L"re-check DDC support.\n");
    }
    DebugPrint(L"re-start driver, then re-check DDC support.\n");
    if (ISdkAPI* api = currentSdkApi())
        api->reenumerate();
    Sleep(kTransactionGapMs);
    return readsLuminance();
}

void DdcChannel_DisplayLink::waitForMonitor(DWORD)
{
    if (!open())
        return;
    for (int poll = 0; poll < kMonitorPolls; ++poll) {
        int type = 0, maximum = 0, current = 0;
        ISdkAPI* api = currentSdkApi();
        const bool read = api != nullptr && api->getVcp(getDisplay(), kLuminanceCode, &type, &maximum, &current);
        Sleep(kTransactionGapMs);
        if (read && maximum > 0 && current <= maximum)
            break;
    }
    close();
}

bool DdcChannel_DisplayLink::readsLuminance()
{
    int type = 0, maximum = 0, current = 0;
    return DdcChannel::getVcp(kLuminanceCode, type, maximum, current) && maximum > 0 && current <= maximum;
}

} // namespace VMK
