/*
 * Wraps a request record in the frame the service expects, checks the frames that come back and
 * applies the positional scramble. `frame` copies the 512-byte record into a zeroed 544-byte
 * buffer and puts the sum byte at 527. The caller then scrambles the sent bytes and sends them,
 * descrambles the reply and passes it to `isValidReply`.
 */
#include "ServiceFrame.h"

#include <cstring>

namespace VMK {

std::array<uint8_t, ServiceFrame::kReceiveSize> ServiceFrame::frame(const ServiceRequest& request)
{
    // The buffer has the receive size so the reply can reuse it. Bytes 512 to 526 and 528 to 543
    // stay zero.
    std::array<uint8_t, kReceiveSize> bytes{};
    std::memcpy(bytes.data(), request.bytes(), ServiceRequest::kSize);
    bytes[kSentSize - 1] = sum(bytes.data(), kSentSize - 1);
    return bytes;
}

void ServiceFrame::scramble(uint8_t* bytes, size_t size) noexcept
{
    // For example, byte 0 is XORed with 0x3C and byte 1 with 0xD9.
    for (size_t i = 0; i < size; ++i)
        bytes[i] ^= static_cast<uint8_t>((i * 0x9D + 0x3C) ^ (i >> 8));
}

uint8_t ServiceFrame::sum(const uint8_t* bytes, size_t size) noexcept
{
    uint8_t total = 0;
    // The sum wraps modulo 256: 200 + 100 gives 44.
    for (size_t i = 0; i < size; ++i)
        total = static_cast<uint8_t>(total + bytes[i]);
    return total;
}

bool ServiceFrame::isValidReply(const uint8_t* bytes, size_t size) noexcept
{
    // Sizes from 528 to 544 pass the size test. The sum covers every byte except the last.
    return size >= kSentSize && size <= kReceiveSize && bytes[size - 1] == sum(bytes, size - 1);
}

} // namespace VMK
