/*
 * Converts a GammaRampRecord to and from the ramp file: a little-endian 32-bit size field, then
 * the red, green and blue tables of little-endian 16-bit entries. Writing always encodes the full
 * layout and replaces the file through replaceFileWith. Reading takes at most kFileBytes and
 * decodes them over an identity layout, so a short file is completed from the identity ramp. Only
 * a size field other than GammaRampRecord::kSize is refused.
 */
#include "GammaRampFile.h"

#include "GammaFileIo.h"
#include "LittleEndianFields.h"

#include <DebugPrint.h>

#include <algorithm>
#include <vector>

namespace VMK::GammaRampFile {

namespace {

constexpr std::size_t kSizeAt = 0;
constexpr std::size_t kTablesAt = 4;
constexpr std::size_t kTableBytes = 2 * GammaRampRecord::kEntries;
// The three tables must fill the file exactly after the size field.
static_assert(kTablesAt + 3 * kTableBytes == kFileBytes);

void putTable(std::uint8_t* at, const std::uint16_t* table)
{
    for (int i = 0; i < GammaRampRecord::kEntries; ++i)
        LittleEndian::putUInt16(at + 2 * i, table[i]);
}

void getTable(const std::uint8_t* at, std::uint16_t* table)
{
    for (int i = 0; i < GammaRampRecord::kEntries; ++i)
        table[i] = LittleEndian::getUInt16(at + 2 * i);
}

} // namespace

std::array<std::uint8_t, kFileBytes> encode(const GammaRampRecord& record)
{
    std::array<std::uint8_t, kFileBytes> bytes{};
    LittleEndian::putInt32(bytes.data() + kSizeAt, GammaRampRecord::kSize);
    putTable(bytes.data() + kTablesAt, record.red);
    putTable(bytes.data() + kTablesAt + kTableBytes, record.green);
    putTable(bytes.data() + kTablesAt + 2 * kTableBytes, record.blue);
    return bytes;
}

bool decode(const std::uint8_t* bytes, std::size_t size, GammaRampRecord& record)
{
    // For example, a file cut inside the green table keeps its bytes up to the cut and gets
    // identity entries for the rest of green and all of blue; an empty input decodes to the
    // identity ramp.
    std::array<std::uint8_t, kFileBytes> laid = encode(GammaRampRecord::identity());
    std::copy_n(bytes, std::min(size, kFileBytes), laid.begin());
    if (LittleEndian::getInt32(laid.data() + kSizeAt) != GammaRampRecord::kSize)
        return false;
    getTable(laid.data() + kTablesAt, record.red);
    getTable(laid.data() + kTablesAt + kTableBytes, record.green);
    getTable(laid.data() + kTablesAt + 2 * kTableBytes, record.blue);
    record.size = GammaRampRecord::kSize;
    return true;
}

bool read(const std::wstring& path, GammaRampRecord& record)
{
    std::vector<std::uint8_t> bytes;
    if (!readFileStart(path, kFileBytes, bytes))
        return false;
    if (decode(bytes.data(), bytes.size(), record))
        return true;
    // Only a refused layout is logged here; a file that cannot be opened or read returns false
    // silently.
    DebugPrint(L"GDI_Plugin: %ls holds no gamma ramp it can use (%u bytes); the identity ramp applies\n",
               path.c_str(), static_cast<unsigned>(bytes.size()));
    return false;
}

bool write(const std::wstring& path, const GammaRampRecord& record)
{
    const std::array<std::uint8_t, kFileBytes> bytes = encode(record);
    return replaceFileWith(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

} // namespace VMK::GammaRampFile
