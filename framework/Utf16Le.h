#pragma once
// Text as it is stored outside the process: UTF-16, little-endian, without a byte-order mark.
#include <string>
#include <string_view>

namespace VMK {

// The UTF-16LE bytes of `text`; characters beyond the basic plane become surrogate pairs.
std::string EncodeUtf16Le(std::wstring_view text);

// The longest start of `text` that takes at most `units` UTF-16 units, cut between whole
// characters: a surrogate pair is kept or dropped as one. Limits of stored text count UTF-16
// units whatever the width of wchar_t.
std::wstring CutToUtf16Units(std::wstring_view text, size_t units);

} // namespace VMK
