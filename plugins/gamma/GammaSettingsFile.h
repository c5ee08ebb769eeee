#pragma once
// The "<UID>gdi.settings" file: the 64-byte _GDI_Setting record, then the 24-byte UserRgb
// (88 bytes as written; files of the 64-byte record alone are read as well).
#include "GdiSetting.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace VMK {

namespace GammaSettingsFile {

constexpr std::size_t kRecordBytes = 64;
constexpr std::size_t kTailBytes = 24;
constexpr std::size_t kFileBytes = kRecordBytes + kTailBytes;
constexpr const wchar_t* kSuffix = L"gdi.settings";

// What a read found.
struct Content {
    _GDI_Setting setting;   // the record, or the defaults when it was not taken
    UserRgb userRgb;        // the tail, or 1.0 each when it was not taken
    bool recordRead = false;
    bool tailRead = false;
    // The file counts as read when either part was.
    bool read() const noexcept { return recordRead || tailRead; }
};

// The bytes as written: fields little-endian, the reserved fields 0.
std::array<std::uint8_t, kFileBytes> encode(const _GDI_Setting& setting, const UserRgb& userRgb);

// The first bytes of a file (up to kFileBytes are looked at). An empty file gives the defaults
// and counts as a read record. The record is taken only when all 64 bytes came, its size field
// says 64 and every fraction is finite and within 0 to 1; the tail only when its 24 bytes came
// and its three gains are finite and within 0 to 1. Anything else gives the defaults.
Content decode(const std::uint8_t* bytes, std::size_t size);

// Reads the file; `content` holds the defaults and nothing counts as read when it cannot be.
Content read(const std::wstring& path);
// Replaces the file with the 88 bytes; false when that failed.
bool write(const std::wstring& path, const _GDI_Setting& setting, const UserRgb& userRgb);

} // namespace GammaSettingsFile

} // namespace VMK
