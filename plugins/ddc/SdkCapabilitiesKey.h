#pragma once
// Where the SDK back end keeps a monitor's capabilities string between runs: below
// HKEY_CURRENT_USER, "Software\Vellmark\SDK\<PnP id>\<monitor serial text>", value
// "Capabilities". Both texts come from the monitor's EDID, so each is made one safe key
// component: a backslash in a monitor's text never opens deeper keys.
#include <string>

namespace VMK {

inline constexpr char kSdkCapabilitiesValue[] = "Capabilities";
// The longest key path the SDK display takes, in bytes.
inline constexpr int kSdkCapabilitiesKeyLimit = 500;

// The key path of a monitor; an empty text adds no component.
std::string sdkCapabilitiesKeyPath(const char* pnpId, const char* monitorName);

} // namespace VMK
