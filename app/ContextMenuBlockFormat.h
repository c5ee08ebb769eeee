#pragma once
// The shell context-menu block as it crosses to the shell extension: names, sizes, record kinds
// and the sealing (checksum and scramble) that the program and any reader share. The layout is
// written out in docs/context-menu-block.md.
#include <cstddef>
#include <cstdint>
#include <string>

namespace VMK::ContextMenuBlock {

// The named section and its mutex: the base name, followed by "_locker" for the mutex.
constexpr const wchar_t* kBlockName = L"VMKTAVOMonovue_MAP0001";
constexpr const wchar_t* kLockerSuffix = L"_locker";
// How long a publish or a read waits for the mutex, in milliseconds.
constexpr uint32_t kLockerWaitMs = 10000;

// A block's size is a whole number of units; the base section always holds one unit.
constexpr size_t kUnitSize = 9600;

constexpr size_t kHeaderSize = 12;
constexpr uint16_t kHeaderKind = 4;
// The tag's first three bytes; the fourth announces a grown block (below).
constexpr uint8_t kTag[3] = {'G', 'M', 'O'};
constexpr size_t kTagOffset = 6;
constexpr size_t kGenerationOffset = 9;
constexpr size_t kCountOffset = 10;

constexpr uint16_t kPopupKind = 0x8002;
constexpr uint16_t kItemKind = 0x8004;
constexpr uint16_t kSeparatorKind = 0x8010;
// A record's fixed bytes; its length is this plus its text's bytes (T).
constexpr uint32_t kRecordFixedSize = 34;
constexpr size_t kRecordEntriesOffset = 6;
constexpr uint32_t kNoCommand = 0xFFFFFFFF;

// The scramble: every byte at offset i is XORed with (i + kScrambleBias) % kScrambleModulus.
constexpr uint32_t kScrambleBias = 0x3D;
constexpr uint32_t kScrambleModulus = 251;

// A menu that outgrew one unit lives in a section of U units (U >= 2) named "<base>_U"; the
// base section then holds only a header whose tag ends in U and whose count is 0. A tag ending
// in 0 means the base section holds the whole menu. A section of a given name always has the
// same size, so a reader still holding an older one never leaves the program a smaller section.
inline std::wstring sectionName(const std::wstring& base, uint8_t units)
{
    return units <= 1 ? base : base + L"_" + std::to_wstring(units);
}

// The checksum of a block: the 8-bit sum of every byte but the last.
inline uint8_t checksumOf(const uint8_t* block, size_t size)
{
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < size; ++i)
        sum = static_cast<uint8_t>(sum + block[i]);
    return sum;
}

// Applies (or, being an XOR, removes) the scramble over the whole block.
inline void scramble(uint8_t* block, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        block[i] ^= static_cast<uint8_t>((i + kScrambleBias) % kScrambleModulus);
}

} // namespace VMK::ContextMenuBlock
