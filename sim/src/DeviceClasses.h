#pragma once
// The device setup classes whose keys the simulated machine's registry holds, by their GUIDs.

namespace sim {

inline constexpr wchar_t kMonitorClassGuid[] = L"{4d36e96e-e325-11ce-bfc1-08002be10318}";

} // namespace sim
