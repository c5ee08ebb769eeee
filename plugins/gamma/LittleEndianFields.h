/*
 * Reads and writes fixed-width integers and doubles byte by byte, low byte first, so the files
 * come out the same on any host byte order. The signed and double forms reuse the unsigned 32-bit
 * pair.
 */
#pragma once
// Fields of the gamma plug-in's files, little-endian whatever the host, as Windows wrote them.
#include <cstdint>
#include <cstring>

namespace VMK::LittleEndian {

inline void putUInt32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t getUInt32(const std::uint8_t* at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

inline void putInt32(std::uint8_t* at, std::int32_t value) { putUInt32(at, static_cast<std::uint32_t>(value)); }
// Casting back to int32 gives the two's-complement value, so the bytes FF FF FF FF read as -1.
inline std::int32_t getInt32(const std::uint8_t* at) { return static_cast<std::int32_t>(getUInt32(at)); }

inline void putUInt16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint16_t getUInt16(const std::uint8_t* at)
{
    // at[1] is promoted to int before the shift, so bits 8 to 15 survive until the cast.
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// IEEE 754 binary64.
inline void putDouble(std::uint8_t* at, double value)
{
    static_assert(sizeof(double) == 8);
    std::uint64_t bits = 0;
    // memcpy copies the bit pattern without breaking aliasing rules. The low 32 bits go to the
    // first four bytes, so 1.0 (bits 0x3FF0000000000000) is stored as 00 00 00 00 00 00 F0 3F.
    std::memcpy(&bits, &value, sizeof(bits));
    putUInt32(at, static_cast<std::uint32_t>(bits));
    putUInt32(at + 4, static_cast<std::uint32_t>(bits >> 32));
}

inline double getDouble(const std::uint8_t* at)
{
    // The high word is widened to 64 bits before the shift by 32, since that shift on a 32-bit
    // value would be undefined.
    const std::uint64_t bits = getUInt32(at) | (static_cast<std::uint64_t>(getUInt32(at + 4)) << 32);
    double value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

} // namespace VMK::LittleEndian
