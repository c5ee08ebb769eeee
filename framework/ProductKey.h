#pragma once
// The product's own registry key, in both hives, and the user's on/off switches kept in it.

namespace VMK {

inline constexpr const wchar_t* kProductKey = L"Software\\Vellmark\\TAVO Monovue";

// The user's REG_DWORD switch `name` of the product key: off only when it is there and 0, so a
// missing value or one of another type or size leaves the feature on.
bool ProductSwitchOn(const wchar_t* name);

} // namespace VMK
