#include "NVDriver.h"

namespace {

constexpr const char* kApiName = "NV3 API";

} // namespace

CNVDriver::CNVDriver()
{
    // The middle classes named the shared part first; the combined name stays.
    SetApiName(kApiName);
}

int CNVDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kApiName, kDriverCapsNvidiaCombined);
}
