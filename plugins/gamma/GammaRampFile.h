#pragma once
// The "<UID>gdi.gammaramp" file: a display's custom base ramp as its 1540-byte GammaRampRecord.
#include "GammaRampRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace VMK {

namespace GammaRampFile {

constexpr std::size_t kFileBytes = GammaRampRecord::kSize;
constexpr const wchar_t* kSuffix = L"gdi.gammaramp";

// The bytes as written: size field, then the red, green and blue tables, little-endian.
std::array<std::uint8_t, kFileBytes> encode(const GammaRampRecord& record);

// The first bytes of a file (up to kFileBytes are looked at), laid over the identity record:
// a short file keeps identity entries where it does not reach. `record` is taken only when
// the size field then says 1540; false, `record` untouched, otherwise.
bool decode(const std::uint8_t* bytes, std::size_t size, GammaRampRecord& record);

// Reads the file into `record`; false, `record` untouched, when it cannot be read or is refused.
bool read(const std::wstring& path, GammaRampRecord& record);
// Replaces the file with the 1540 bytes; false when that failed.
bool write(const std::wstring& path, const GammaRampRecord& record);

} // namespace GammaRampFile

} // namespace VMK
