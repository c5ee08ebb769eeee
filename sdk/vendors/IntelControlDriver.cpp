#include "IntelControlDriver.h"

namespace {

constexpr const char* kIntelControlApiName = "INTELCONTROL API";

} // namespace

CIntelControlDriver::CIntelControlDriver()
{
    // The middle classes named the shared part first; the combined name stays.
    SetApiName(kIntelControlApiName);
}
