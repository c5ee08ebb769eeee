#include "IntelControlDriver.h"

namespace {

constexpr const char* kApiName = "INTELCONTROL API";

} // namespace

CIntelControlDriver::CIntelControlDriver()
{
    // The middle classes named the shared part first; the combined name stays.
    SetApiName(kApiName);
}
