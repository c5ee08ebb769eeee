#pragma once
// The maker's support and upgrade pages, opened with a query that describes the installation,
// the operating system, the graphics drivers and the monitors.
#include "DisplayInfo.h"

#include <list>
#include <string>

namespace VMK {

// Machine "SupportUrl" followed by "BUILD=", "&SDKBUILD=NONE", "&MFGID=KVR&MFG=KVR", "&ULANG=",
// "&ILANG=", "&VER=", "&OS=", "&REGPNP=", "&DATPNP=", the adapters' drivers, the displays and,
// when the browser's key exists, "&IE=". Every value escaped; a value that cannot be read is
// empty. On the main thread.
std::wstring BuildSupportUrl(const std::list<DisplayInfo>& activeDisplays);
// Machine "UpgradeUrl" followed by the same fields up to "&ILANG=" and then "&OS=".
std::wstring BuildUpgradeUrl();

// Whether the machine names a web page for support (upgrade): without one the address would
// hold only the query, which opens nothing, so the pages offer no such link.
bool SupportUrlConfigured();
bool UpgradeUrlConfigured();

// Build the address and open it in the browser (WM_COMMAND 3248 / 3249 and the user interface).
void OpenSupportUrl(const std::list<DisplayInfo>& activeDisplays);
void OpenUpgradeUrl();

} // namespace VMK
