#pragma once
// The stored form of one preference: a decimal number as text.
#include <optional>
#include <string>

namespace VMK {

// The number a stored text holds: an optional sign and decimal digits, nothing else, within
// the range of an int; nullopt for any other text.
std::optional<int> decimalPreference(const std::wstring& text);

} // namespace VMK
