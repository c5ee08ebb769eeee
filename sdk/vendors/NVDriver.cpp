#include "NVDriver.h"

namespace {

constexpr const char* kNvidiaApiName = "NV3 API";

} // namespace

CNVDriver::CNVDriver()
{
    // The middle classes named the shared part first; the combined name stays.
    SetApiName(kNvidiaApiName);
}

int CNVDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kNvidiaApiName, kDriverCapsNvidiaCombined);
}
