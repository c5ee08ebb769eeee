#pragma once
// The product's own registry key, in both hives.

namespace VMK {

inline constexpr const wchar_t* kProductKey = L"Software\\Vellmark\\TAVO Monovue";

} // namespace VMK
