/*
 * Reads and writes the store's fixed-record files byte by byte, least significant first, so the
 * layout does not depend on the machine. RecordOffsets checks a whole file's header against its
 * length before any record is used, and RecordFileHeader writes the same three fields. Text fields
 * are UTF-16LE on disk whatever the width of wchar_t: ReadTextField joins surrogate pairs where
 * wchar_t is 32 bits, and WriteTextField splits larger code points and pads the field with zeros.
 */
#include "RecordFile.h"

#include <algorithm>

namespace VMK {

bool RecordOffsets(const std::vector<uint8_t>& bytes, uint32_t recordSize, std::vector<size_t>& offsets)
{
    offsets.clear();
    if (bytes.size() < kRecordFileHeaderSize)
        return false;
    // Each field is read unsigned and widened to 64 bits, so a negative stored count becomes a
    // large one that fails the length test; the sum cannot overflow, since (2^32-1)^2 + 2^32-1 is
    // below 2^64.
    const uint64_t header = static_cast<uint32_t>(ReadInt32(bytes.data()));
    const uint64_t size = static_cast<uint32_t>(ReadInt32(bytes.data() + 4));
    const uint64_t count = static_cast<uint32_t>(ReadInt32(bytes.data() + 8));
    // Equality, so trailing bytes reject the file too: header 12, record size 600 and count 3 need
    // exactly 1812 bytes. A header above 12 leaves bytes skipped before the first record.
    if (header < kRecordFileHeaderSize || size != recordSize || header + size * count != bytes.size())
        return false;
    offsets.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
        offsets.push_back(static_cast<size_t>(header + size * i));
    return true;
}

int32_t ReadInt32(const uint8_t* at)
{
    // Byte 0 is least significant: 0C 00 00 00 reads 12; values of 2^31 and up turn negative in
    // the cast.
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

void WriteInt32(uint8_t* at, int32_t value)
{
    // Shifting the unsigned bits avoids right-shifting a negative value; byte i takes bits 8i to
    // 8i+7.
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

std::wstring ReadTextField(const uint8_t* at, size_t units)
{
    std::u16string utf16;
    // The last unit is never read, so an unterminated field gives at most units - 1 units; units
    // of 0 or 1 give empty text.
    for (size_t i = 0; i + 1 < units; ++i) {
        const auto unit = static_cast<char16_t>(at[2 * i] | at[2 * i + 1] << 8);
        if (unit == 0)
            break;
        utf16 += unit;
    }
    // Where wchar_t is 16 bits the units are copied as they are, lone surrogates included.
    if constexpr (sizeof(wchar_t) == 2)
        return std::wstring(utf16.begin(), utf16.end());
    std::wstring text;
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        // A high unit followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is kept as its own value.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
            text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            text += static_cast<wchar_t>(unit);
        }
    }
    return text;
}

void WriteTextField(uint8_t* at, size_t units, const std::wstring& text)
{
    std::u16string utf16;
    for (const wchar_t c : text) {
        const auto point = static_cast<uint32_t>(c);
        // Values above 0x10FFFF become U+FFFD; with a 16-bit wchar_t no value exceeds 0xFFFF, so
        // every unit passes through unchanged.
        if (point > 0xFFFF && point <= 0x10FFFF) {
            utf16 += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            utf16 += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            utf16 += static_cast<char16_t>(point > 0xFFFF ? 0xFFFD : point);
        }
    }
    // A cut never leaves half of a pair at the end.
    size_t kept = std::min(utf16.size(), units - 1);
    // With 3 units, "a" plus a pair is 3 units and is cut to 2, which ends on the high half, so
    // only "a" is written.
    if (kept > 0 && kept < utf16.size() && utf16[kept - 1] >= 0xD800 && utf16[kept - 1] < 0xDC00)
        --kept;
    // Every unit of the field is written, so the terminator and all padding are zero and nothing
    // from before remains.
    for (size_t i = 0; i < units; ++i) {
        const char16_t unit = i < kept ? utf16[i] : 0;
        at[2 * i] = static_cast<uint8_t>(unit);
        at[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
}

std::vector<uint8_t> RecordFileHeader(uint32_t recordSize, uint32_t count)
{
    std::vector<uint8_t> header(kRecordFileHeaderSize);
    WriteInt32(header.data(), static_cast<int32_t>(kRecordFileHeaderSize));
    WriteInt32(header.data() + 4, static_cast<int32_t>(recordSize));
    WriteInt32(header.data() + 8, static_cast<int32_t>(count));
    return header;
}

} // namespace VMK
