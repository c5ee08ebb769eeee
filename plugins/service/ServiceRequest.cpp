/*
 * Builds the 512-byte record that crosses the pipe. The constructor stamps the size and command,
 * and every setter writes into the zeroed byte array at an explicit offset. Integers are stored
 * low byte first. A write that would run past byte 511 is dropped and a read past it returns 0, so
 * a wrong offset touches nothing outside the record. Text is stored either through the C runtime's
 * wide-to-multibyte conversion or as UTF-16 units written by hand.
 */
#include "ServiceRequest.h"

#include <cstdlib>
#include <cstring>

namespace VMK {

ServiceRequest::ServiceRequest(int command)
{
    setInt(kSizeOffset, static_cast<int32_t>(kSize));
    setInt(kCommandOffset, command);
}

void ServiceRequest::setInt(size_t offset, int32_t value) noexcept
{
    if (offset + 4 > kSize)
        return;
    const auto bits = static_cast<uint32_t>(value);
    // Low byte first: 0x12345678 at offset 4 fills bytes 4-7 with 78 56 34 12, and -1 fills them
    // with FF.
    for (size_t i = 0; i < 4; ++i)
        bytes_[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t ServiceRequest::intAt(size_t offset) const noexcept
{
    if (offset + 4 > kSize)
        return 0;
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(bytes_[offset + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

uint16_t ServiceRequest::wordAt(size_t offset) const noexcept
{
    if (offset + 2 > kSize)
        return 0;
    // Read low byte first, like the integers: bytes 01 00 at the result offset read as 1.
    return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
}

void ServiceRequest::setWindow(size_t offset, HWND window) noexcept
{
    setInt(offset, static_cast<int32_t>(reinterpret_cast<uintptr_t>(window)));
}

void ServiceRequest::setNarrowText(size_t offset, size_t fieldSize, const wchar_t* text) noexcept
{
    if (!text || offset + fieldSize > kSize)
        return;
    char* field = reinterpret_cast<char*>(bytes_ + offset);
    // With _TRUNCATE, a text too long for the field is cut and still reports a nonzero count, so
    // only an error with nothing converted clears the field.
    size_t converted = 0;
    // A text that cannot be converted leaves the field empty.
    if (wcstombs_s(&converted, field, fieldSize, text, _TRUNCATE) != 0 && converted == 0)
        std::memset(field, 0, fieldSize);
}

void ServiceRequest::setWideText(size_t offset, size_t maxUnits, const wchar_t* text) noexcept
{
    if (!text)
        return;
    size_t at = offset;
    for (const wchar_t* character = text; *character && at + 2 <= offset + 2 * maxUnits;) {
        uint32_t code = static_cast<uint32_t>(*character);
        uint16_t units[2] = {static_cast<uint16_t>(code), 0};
        size_t count = 1;
        if (code > 0xFFFF) {
            // Outside the basic plane: a surrogate pair, never cut in two.
            code -= 0x10000;
            // Example: 0x1F600 less 0x10000 is 0xF600; its top ten bits give 0xD83D, and its low
            // ten bits give 0xDC00 | 0x200 = 0xDE00.
            units[0] = static_cast<uint16_t>(0xD800 | (code >> 10));
            units[1] = static_cast<uint16_t>(0xDC00 | (code & 0x3FF));
            count = 2;
        }
        // A character that does not fit whole ends the text. With maxUnits 3 and two units already
        // written, a pair would need bytes up to offset+8 and stops the loop. No terminator is
        // written.
        if (at + 2 * count > offset + 2 * maxUnits || at + 2 * count > kSize)
            break;
        for (size_t i = 0; i < count; ++i) {
            bytes_[at++] = static_cast<uint8_t>(units[i]);
            bytes_[at++] = static_cast<uint8_t>(units[i] >> 8);
        }
        ++character;
    }
}

bool ServiceRequest::setBytes(size_t offset, size_t fieldSize, const void* bytes, size_t size) noexcept
{
    if (!bytes || size > fieldSize || offset + fieldSize > kSize)
        return false;
    // Only size bytes are copied; the rest of the field keeps whatever it held.
    std::memcpy(bytes_ + offset, bytes, size);
    return true;
}

} // namespace VMK
