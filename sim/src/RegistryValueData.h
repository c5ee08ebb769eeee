#pragma once
// Registry value types as Windows numbers them, and REG_SZ data in Windows' layout, for the parts
// of the simulated machine that fill in its registry.
#include "sim/Text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegDwordBigEndian = 5;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

// The text in UTF-16LE and its terminating null.
inline std::vector<uint8_t> stringData(std::wstring_view text)
{
    std::vector<uint8_t> bytes = toUtf16le(text);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

} // namespace sim
