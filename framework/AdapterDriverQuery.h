#pragma once
// The part of the support address that names the display adapters and their drivers.
#include <cstddef>
#include <string>

namespace VMK {

// The longest driver part, in characters; fields beyond it are left out.
inline constexpr size_t kDriverQueryMaxLength = 1023;

// For each present display adapter i (from 0): "&NDevDesc=" (i > 0: "&NDevDesc<i>=") with its
// description, then from its driver key, each when it can be read, "&NVer", "&NRelVer",
// "&NDrvDesc", "&NDrvDate" and "&IDD" (the first of "Settings\InstalledDisplayDrivers"), numbered
// the same way. Values escaped; empty when the adapters cannot be listed.
std::wstring BuildAdapterDriverQuery();

} // namespace VMK
