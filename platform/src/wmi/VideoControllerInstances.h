#pragma once
// The instances of root\cimv2's Win32_VideoController on this machine: one per graphics
// adapter, with what its driver key says of the installed driver.
#include "wmi/WmiObject.h"

#include <vector>

namespace win32::wmi {

// New objects, one reference each, in the order of the machine's adapters.
std::vector<WmiObject*> videoControllerObjects();

} // namespace win32::wmi
