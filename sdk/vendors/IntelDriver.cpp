#include "IntelDriver.h"

namespace {

constexpr const char* kIntelApiName = "INTEL API";

} // namespace

CIntelDriver::CIntelDriver()
{
    // The middle classes named the shared part first; the combined name stays.
    SetApiName(kIntelApiName);
}

int CIntelDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kIntelApiName);
}
