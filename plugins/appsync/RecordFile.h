#pragma once
// The layout the store's binary files share: a header {header size, record size, count} of three
// little-endian int32, then `count` records, with UTF-16LE text fields of 300 units each.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VMK {

inline constexpr uint32_t kRecordFileHeaderSize = 12;

// The offsets of the records of a file whose header adds up to its length (computed in 64
// bits), whose header is at least 12 bytes and whose record size is `recordSize`; false, and
// no offsets, for any other file.
bool RecordOffsets(const std::vector<uint8_t>& bytes, uint32_t recordSize, std::vector<size_t>& offsets);

int32_t ReadInt32(const uint8_t* at);
void WriteInt32(uint8_t* at, int32_t value);
// A text field of `units` UTF-16 units: up to its terminator, or its first units - 1 units when
// it has none.
std::wstring ReadTextField(const uint8_t* at, size_t units);
// Writes at most units - 1 characters and a terminator, the rest of the field zero.
void WriteTextField(uint8_t* at, size_t units, const std::wstring& text);

// The header of a file of `count` records of `recordSize` bytes.
std::vector<uint8_t> RecordFileHeader(uint32_t recordSize, uint32_t count);

} // namespace VMK
