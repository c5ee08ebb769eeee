#pragma once
// The checksum that closes every DDC/CI message: the XOR of all its bytes, seeded with the
// address the message is checked against (0x6E for what the host writes, 0x50 for replies).
#include <cstddef>
#include <cstdint>

namespace sim {

template <class Bytes>
uint8_t ddcCiChecksum(uint8_t seed, const Bytes& bytes, size_t count)
{
    uint8_t check = seed;
    for (size_t i = 0; i < count; ++i)
        check ^= static_cast<uint8_t>(bytes[i]);
    return check;
}

} // namespace sim
