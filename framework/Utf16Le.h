#pragma once
// Text as it is stored outside the process: UTF-16, little-endian, without a byte-order mark.
#include <string>
#include <string_view>

namespace VMK {

// The UTF-16LE bytes of `text`; characters beyond the basic plane become surrogate pairs.
std::string EncodeUtf16Le(std::wstring_view text);

} // namespace VMK
