#pragma once
// Reads the registry's files (its snapshot and its journal) field by field: little-endian
// numbers, byte strings and UTF-16LE texts with a 32-bit length before them. Every read checks
// what is left, so damaged bytes end a read with false instead of running past the end.
#include "sim/Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class RegistryBytesReader {
public:
    RegistryBytesReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    bool u8(uint8_t& value)
    {
        if (size_ - at_ < 1)
            return false;
        value = bytes_[at_++];
        return true;
    }
    bool u32(uint32_t& value)
    {
        if (size_ - at_ < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{bytes_[at_ + i]} << (8 * i);
        at_ += 4;
        return true;
    }
    bool u64(uint64_t& value)
    {
        uint32_t low = 0, high = 0;
        if (!u32(low) || !u32(high))
            return false;
        value = (uint64_t{high} << 32) | low;
        return true;
    }
    bool bytes(std::vector<uint8_t>& value)
    {
        uint32_t size = 0;
        if (!u32(size) || size_ - at_ < size)
            return false;
        value.assign(bytes_ + at_, bytes_ + at_ + size);
        at_ += size;
        return true;
    }
    bool text(std::wstring& value)
    {
        uint32_t size = 0;
        if (!u32(size) || size % 2 || size_ - at_ < size)
            return false;
        value = fromUtf16le(bytes_ + at_, size);
        at_ += size;
        return true;
    }
    bool skip(size_t count)
    {
        if (size_ - at_ < count)
            return false;
        at_ += count;
        return true;
    }
    bool atEnd() const { return at_ == size_; }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace sim
