#pragma once
// The machine's system profile, for the system area's calls.
#include <sim/Machine.h>
#include <sim/SystemProfile.h>

namespace win32::system {

inline sim::SystemProfile& profile()
{
    return sim::Machine::current().component<sim::SystemProfile>();
}

} // namespace win32::system
