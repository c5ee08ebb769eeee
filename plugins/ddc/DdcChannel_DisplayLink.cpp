#include "DdcChannel_DisplayLink.h"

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
    return answersAfterRestart([this] { return readsLuminance(); });
}

void DdcChannel_DisplayLink::waitForMonitor(DWORD)
{
    pollUntilAnswered(kLuminanceCode, [](bool read, int maximum, int current) {
        return read && isSensibleLuminance(maximum, current);
    });
}

bool DdcChannel_DisplayLink::readsLuminance()
{
    int type = 0, maximum = 0, current = 0;
    return DdcChannel::getVcp(kLuminanceCode, type, maximum, current) && isSensibleLuminance(maximum, current);
}

bool DdcChannel_DisplayLink::isSensibleLuminance(int maximum, int current) noexcept
{
    return maximum > 0 && current <= maximum;
}

} // namespace VMK
