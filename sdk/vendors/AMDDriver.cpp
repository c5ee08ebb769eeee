#include "AMDDriver.h"

namespace {

constexpr const char* kAmdApiName = "ATI3 API";

} // namespace

CAMDDriver::CAMDDriver()
{
    // The middle classes named the shared part first; the combined name stays.
    SetApiName(kAmdApiName);
}

int CAMDDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kAmdApiName, kDriverCapsAmdCombined);
}
