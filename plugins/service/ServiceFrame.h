#pragma once
// The frame a request record travels in to the companion service and back: 528 bytes sent (the
// 512-byte record, 15 zero bytes, then the 8-bit sum of the 527 bytes before), up to 544
// received, scrambled by position before the memory protection.
//
// The scramble XORs byte i with the low byte of (i * 0x9D + 0x3C) XOR (i >> 8); applying it
// twice restores the bytes. The service applies the same rule.
#include "ServiceRequest.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace VMK {

class ServiceFrame {
public:
    static constexpr size_t kSentSize = 528;
    static constexpr size_t kReceiveSize = 544;

    // The record framed with its zero pad and sum, not yet scrambled.
    static std::array<uint8_t, kReceiveSize> frame(const ServiceRequest& request);
    static void scramble(uint8_t* bytes, size_t size) noexcept;
    static uint8_t sum(const uint8_t* bytes, size_t size) noexcept;
    // Whether a descrambled reply is valid: at least a whole frame, its last byte the sum of
    // the bytes before it. A shorter reply never is, whatever its last byte.
    static bool isValidReply(const uint8_t* bytes, size_t size) noexcept;
};

} // namespace VMK
