#pragma once
// The DDC/CI wire format of the display SDK. The host writes 0x51, 0x80 + n, n payload bytes and
// a checksum to the display's I2C address 0x6E; the display answers 0x6E, 0x80 + n, the payload
// and a checksum, read from 0x6F. Drivers carry these bytes unchanged.
#include <cstddef>
#include <cstdint>

namespace DdcCi {

inline constexpr std::uint8_t kHostSource = 0x51;      // first byte of a host message
inline constexpr std::uint8_t kDisplayWrite = 0x6E;    // the display's write address, first byte of a reply
inline constexpr std::uint8_t kDisplayRead = 0x6F;     // the display's read address
inline constexpr std::uint8_t kHostChecksumSeed = 0x6E;
inline constexpr std::uint8_t kReplyChecksumSeed = 0x50;
inline constexpr std::uint8_t kLengthFlag = 0x80;

inline constexpr std::uint8_t kGetVcp = 0x01;
inline constexpr std::uint8_t kGetVcpReply = 0x02;
inline constexpr std::uint8_t kSetVcp = 0x03;
inline constexpr std::uint8_t kCapabilitiesRequest = 0xF3;
inline constexpr std::uint8_t kCapabilitiesReply = 0xE3;

// VCP code of the MCCS version, asked by every presence probe.
inline constexpr std::uint8_t kVcpVersionCode = 0xDF;

// The XOR of `count` bytes, seeded.
inline std::uint8_t Checksum(std::uint8_t seed, const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        seed ^= bytes[i];
    return seed;
}

} // namespace DdcCi
