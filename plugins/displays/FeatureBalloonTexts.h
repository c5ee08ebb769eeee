#pragma once
// The texts a balloon shows for the values of the brand's hotkey features, from the string
// table of a resource module (a language library or the program, which holds the English texts).
#include <windows.h>

#include <map>
#include <string>

namespace VMK {

// Value -> text of a feature (index 0 to 4, as BrandHotkeyFeatures); a string the module lacks
// gives an empty text. Empty for another index.
std::map<int, std::wstring> loadFeatureBalloonTexts(HMODULE module, int feature);

} // namespace VMK
