#include "AMDDriver.h"

namespace {

constexpr const char* kApiName = "ATI3 API";

} // namespace

CAMDDriver::CAMDDriver()
{
    // The middle classes named the shared part first; the combined name stays.
    SetApiName(kApiName);
}

int CAMDDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kApiName, kDriverCapsAmdCombined);
}
