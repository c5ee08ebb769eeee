/*
 * Answers VCP 0xDF itself with MCCS 2.1 once DDC/CI works, and counts DDC/CI as working when
 * luminance reads sensibly, retried after a back-end restart.
 */
#include "DdcChannel_DisplayLink.h"

namespace VMK {

DdcChannel_DisplayLink::DdcChannel_DisplayLink(IProduct* product, int display)
    : DdcChannel_Tavo(product, display, DeferCheck{})
{
    // The base constructor skipped its check, so this call runs this class's checkDdcSupport()
    // override.
    reloadCapabilities();
}

VcpAnswer DdcChannel_DisplayLink::readVcp(int code, int& type, int& maximum, int& current)
{
    if (code == kVcpVersionCode && isDdcSupported()) {
        type = 0;
        maximum = kAnsweredVersionMaximum;
        current = kAnsweredVersion;
        return VcpAnswer::Value;
    }
    return DdcChannel_Tavo::readVcp(code, type, maximum, current);
}

bool DdcChannel_DisplayLink::checkDdcSupport()
{
    return answersAfterRestart([this] { return readsLuminance(); });
}

} // namespace VMK
