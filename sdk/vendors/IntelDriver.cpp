#include "IntelDriver.h"

namespace {

constexpr const char* kApiName = "INTEL API";

} // namespace

CIntelDriver::CIntelDriver()
{
    // The middle classes named the shared part first; the combined name stays.
    SetApiName(kApiName);
}

int CIntelDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kApiName);
}
