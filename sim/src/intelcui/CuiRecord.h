#pragma once
// Internal to the CUI server: the little-endian fields of the records clients hand in.
#include <cstddef>
#include <cstdint>

namespace sim::cui {

inline std::uint32_t readField(const std::uint8_t* record, size_t offset)
{
    return static_cast<std::uint32_t>(record[offset]) | static_cast<std::uint32_t>(record[offset + 1]) << 8 |
           static_cast<std::uint32_t>(record[offset + 2]) << 16 | static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

inline void writeField(std::uint8_t* record, size_t offset, std::uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace sim::cui
