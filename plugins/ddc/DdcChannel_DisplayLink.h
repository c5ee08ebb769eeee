#pragma once
// The channel of the brand's two USB monitors driven through DisplayLink. Their DDC/CI answers
// no MCCS version, so DDC/CI counts as working when luminance (VCP 0x10) reads sensibly, and
// their capabilities never list VCP 0xDF: the channel lists it itself and answers it without
// asking the monitor.
#include "DdcChannel_Tavo.h"

namespace VMK {

class DdcChannel_DisplayLink : public DdcChannel_Tavo {
public:
    // The version the channel answers for VCP 0xDF: MCCS 2.1 of range 0x3FF.
    static constexpr int kAnsweredVersion = 0x201;

    // Checks DDC/CI with this class's check and loads the capabilities.
    DdcChannel_DisplayLink(IProduct* product, int display);

    VcpAnswer readVcp(int code, int& type, int& maximum, int& current) override;
    bool checkDdcSupport() override;
};

} // namespace VMK
