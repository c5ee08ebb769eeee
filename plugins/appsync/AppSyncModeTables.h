#pragma once
// The brand's colour modes (VCP 0xDC values) of its two monitor families, and the string-table
// ids of their display texts.
#include <windows.h>

#include <map>
#include <string>

namespace VMK {

inline constexpr int kAppModeCode = 0xDC;
inline constexpr int kGamingFamily = 1;
// String 115: the action that changes nothing.
inline constexpr UINT kNoChangeStringId = 115;
inline constexpr wchar_t kNoChangeText[] = L"No change";

// VCP 0xDC value -> internal mode name.
std::map<int, std::wstring> GamingModeTable();
std::map<int, std::wstring> CommercialModeTable();
// Internal mode name -> string id of its display text.
const std::map<std::wstring, UINT>& GamingNameIds();
const std::map<std::wstring, UINT>& CommercialNameIds();
// VCP 0xDC value -> the mode's display text in the user's language (its internal name where the
// language has none), for a display of the commercial family or of the gaming one: the one table
// of names that application sync, its restore action and the pages show.
std::map<int, std::wstring> ColourModeDisplayNames(bool commercial);
// The legacy file's action names by index ("profile"); empty beyond them.
std::wstring LegacyActionName(unsigned index);

} // namespace VMK
