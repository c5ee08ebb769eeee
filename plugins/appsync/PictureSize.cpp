#include "PictureSize.h"

#include <DebugPrint.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace VMK {
namespace {

// Reads byte ranges of one file; only headers and the blocks that lead to them are read, never
// the picture's data. Reads are served from a window of the file read ahead, so that walking
// many small blocks costs few calls.
class HeaderReader {
public:
    explicit HeaderReader(const std::wstring& path)
        : m_file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        LARGE_INTEGER size{};
        if (m_file != INVALID_HANDLE_VALUE && GetFileSizeEx(m_file, &size))
            m_size = static_cast<uint64_t>(size.QuadPart);
    }
    ~HeaderReader()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
    }
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    // Exactly `count` bytes from `at`; false when the file ends before them or cannot be read.
    bool read(uint64_t at, uint8_t* into, DWORD count)
    {
        if (m_file == INVALID_HANDLE_VALUE || at > m_size || count > m_size - at)
            return false;
        if (at < m_windowAt || at + count > m_windowAt + m_window.size()) {
            if (count > kWindowSize)
                return readFile(at, into, count);
            m_window.resize(static_cast<size_t>(std::min<uint64_t>(kWindowSize, m_size - at)));
            if (!readFile(at, m_window.data(), static_cast<DWORD>(m_window.size()))) {
                m_window.clear();
                return false;
            }
            m_windowAt = at;
        }
        std::memcpy(into, m_window.data() + (at - m_windowAt), count);
        return true;
    }

private:
    static constexpr DWORD kWindowSize = 64 * 1024;

    bool readFile(uint64_t at, uint8_t* into, DWORD count)
    {
        LARGE_INTEGER position{};
        position.QuadPart = static_cast<LONGLONG>(at);
        DWORD done = 0;
        return SetFilePointerEx(m_file, position, nullptr, FILE_BEGIN) &&
               ReadFile(m_file, into, count, &done, nullptr) && done == count;
    }

    HANDLE m_file;
    uint64_t m_size = 0;
    std::vector<uint8_t> m_window; // the bytes of the file from m_windowAt
    uint64_t m_windowAt = 0;
};

uint32_t bigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

uint32_t littleEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

constexpr std::array<uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A PNG's signature, then its first chunk, IHDR: length, type, width and height big-endian.
std::optional<PictureSize> pngSize(HeaderReader& file, uint64_t at)
{
    uint8_t head[24];
    if (!file.read(at, head, sizeof head) || std::memcmp(head, kPngSignature.data(), kPngSignature.size()) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return PictureSize{bigEndian(head + 16, 4), bigEndian(head + 20, 4)};
}

// A BITMAPINFOHEADER or one of its larger versions (signed width and height, a negative height
// for rows from the top), or the old BITMAPCOREHEADER (unsigned 16-bit sizes). An icon's bitmap
// states the height of its colour rows and its mask rows together.
std::optional<PictureSize> dibSize(HeaderReader& file, uint64_t at, bool withMask)
{
    constexpr uint32_t kCoreHeaderSize = 12;
    constexpr uint32_t kInfoHeaderSize = 40;
    uint8_t head[12];
    if (!file.read(at, head, sizeof head))
        return std::nullopt;
    const uint32_t headerSize = littleEndian(head, 4);
    PictureSize size;
    if (headerSize == kCoreHeaderSize) {
        size = {littleEndian(head + 4, 2), littleEndian(head + 6, 2)};
    } else if (headerSize >= kInfoHeaderSize) {
        const auto width = static_cast<int32_t>(littleEndian(head + 4, 4));
        const auto height = static_cast<int32_t>(littleEndian(head + 8, 4));
        if (width < 0)
            return std::nullopt;
        size.width = static_cast<uint32_t>(width);
        // Unsigned negation also takes the most negative height whole.
        size.height = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
    } else {
        return std::nullopt;
    }
    if (withMask)
        size.height /= 2;
    return size;
}

// A .bmp file: the 14-byte file header, then the info header.
std::optional<PictureSize> bmpSize(HeaderReader& file)
{
    constexpr uint64_t kFileHeaderSize = 14;
    return dibSize(file, kFileHeaderSize, false);
}

bool isStartOfFrame(uint8_t marker)
{
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A JPEG file: the segments after SOI are walked by their lengths up to the frame header,
// whose height and width follow its length and precision. A scan or the end before a frame
// header, or a height left to a later DNL segment, states no size.
std::optional<PictureSize> jpegSize(HeaderReader& file)
{
    // Far more segments than any camera or editor writes before the frame header.
    constexpr int kMostSegments = 1024;
    uint64_t at = 2;
    for (int segment = 0; segment < kMostSegments; ++segment) {
        uint8_t marker[2];
        if (!file.read(at, marker, 2) || marker[0] != 0xFF)
            return std::nullopt;
        if (marker[1] == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        at += 2;
        if (marker[1] == 0x01 || (marker[1] >= 0xD0 && marker[1] <= 0xD7))
            continue; // markers without a length
        if (marker[1] == 0xD9 || marker[1] == 0xDA)
            return std::nullopt;
        uint8_t head[7];
        if (!file.read(at, head, isStartOfFrame(marker[1]) ? 7 : 2))
            return std::nullopt;
        const uint32_t length = bigEndian(head, 2);
        if (length < 2)
            return std::nullopt;
        if (isStartOfFrame(marker[1])) {
            const PictureSize size{bigEndian(head + 5, 2), bigEndian(head + 3, 2)};
            if (size.height == 0)
                return std::nullopt;
            return size;
        }
        at += length;
    }
    return std::nullopt;
}

// The bytes of a GIF colour table that the packed field of a screen or image descriptor announces.
uint64_t gifColourTableSize(uint8_t packed)
{
    return (packed & 0x80) != 0 ? uint64_t{3} << ((packed & 0x07) + 1) : 0;
}

// Past a GIF block's data sub-blocks (each a length byte and that many bytes, ended by an empty
// one); false when the file ends first.
bool skipGifSubBlocks(HeaderReader& file, uint64_t& at)
{
    for (;;) {
        uint8_t length = 0;
        if (!file.read(at, &length, 1))
            return false;
        at += 1 + uint64_t{length};
        if (length == 0)
            return true;
    }
}

// A GIF file: the logical screen, then every block up to the trailer. A decoder makes each image
// at its own descriptor's size, which the screen does not bound, so the size is the largest
// width and height of the screen and of every image. Extensions are passed by their
// sub-blocks; the walk ends at the trailer, at the file's end, or at a byte that starts no block,
// where a decoder stops too.
std::optional<PictureSize> gifSize(HeaderReader& file)
{
    constexpr uint64_t kHeaderAndScreenSize = 13;
    constexpr uint64_t kImageDescriptorSize = 10; // with its separator
    constexpr uint8_t kExtension = 0x21;
    constexpr uint8_t kImage = 0x2C;
    uint8_t head[kHeaderAndScreenSize];
    if (!file.read(0, head, sizeof head) ||
        (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0))
        return std::nullopt;
    PictureSize largest{littleEndian(head + 6, 2), littleEndian(head + 8, 2)};
    uint64_t at = kHeaderAndScreenSize + gifColourTableSize(head[10]);
    for (;;) {
        uint8_t introducer = 0;
        if (!file.read(at, &introducer, 1))
            break;
        if (introducer == kExtension) {
            at += 2; // the introducer and the extension's label
        } else if (introducer == kImage) {
            uint8_t descriptor[kImageDescriptorSize];
            if (!file.read(at, descriptor, sizeof descriptor))
                break;
            largest.width = std::max(largest.width, littleEndian(descriptor + 5, 2));
            largest.height = std::max(largest.height, littleEndian(descriptor + 7, 2));
            // The descriptor, its colour table, and the LZW code size before the data.
            at += kImageDescriptorSize + gifColourTableSize(descriptor[9]) + 1;
        } else {
            break; // the trailer, or no block at all
        }
        if (!skipGifSubBlocks(file, at))
            break;
    }
    return largest;
}

// An ICO file: ICONDIR (reserved 0, type 1, count), then 16-byte entries whose last field is
// the offset of the image, a PNG or a bitmap without its file header.
std::optional<PictureSize> icoSize(HeaderReader& file)
{
    constexpr uint64_t kDirectorySize = 6;
    constexpr uint64_t kEntrySize = 16;
    uint8_t head[kDirectorySize];
    if (!file.read(0, head, sizeof head) || littleEndian(head, 2) != 0 || littleEndian(head + 2, 2) != 1)
        return std::nullopt;
    const uint32_t count = littleEndian(head + 4, 2);
    if (count == 0)
        return std::nullopt;
    std::vector<uint8_t> entries(count * kEntrySize);
    if (!file.read(kDirectorySize, entries.data(), static_cast<DWORD>(entries.size())))
        return std::nullopt;
    PictureSize largest;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t imageAt = littleEndian(entries.data() + i * kEntrySize + 12, 4);
        uint8_t first[8];
        if (!file.read(imageAt, first, sizeof first))
            return std::nullopt;
        const bool png = std::memcmp(first, kPngSignature.data(), kPngSignature.size()) == 0;
        const std::optional<PictureSize> image = png ? pngSize(file, imageAt) : dibSize(file, imageAt, true);
        if (!image)
            return std::nullopt;
        largest.width = std::max(largest.width, image->width);
        largest.height = std::max(largest.height, image->height);
    }
    return largest;
}

} // namespace

std::optional<PictureSize> ReadPictureSize(const std::wstring& path)
{
    HeaderReader file(path);
    uint8_t first[4];
    if (!file.read(0, first, sizeof first))
        return std::nullopt;
    if (first[0] == kPngSignature[0] && first[1] == 'P')
        return pngSize(file, 0);
    if (first[0] == 'B' && first[1] == 'M')
        return bmpSize(file);
    if (first[0] == 0xFF && first[1] == 0xD8)
        return jpegSize(file);
    if (first[0] == 'G' && first[1] == 'I')
        return gifSize(file);
    if (first[0] == 0 && first[1] == 0 && first[2] == 1 && first[3] == 0)
        return icoSize(file);
    return std::nullopt;
}

bool IsIconSizedPicture(const std::wstring& path)
{
    const std::optional<PictureSize> size = ReadPictureSize(path);
    if (!size) {
        DebugPrint(L"Icons: the size of picture %ls could not be read; it is not decoded\n", path.c_str());
        return false;
    }
    if (size->width > kLargestIconPicturePixels || size->height > kLargestIconPicturePixels) {
        DebugPrint(L"Icons: picture %ls states %u x %u pixels, more than an icon needs; it is not decoded\n",
                   path.c_str(), size->width, size->height);
        return false;
    }
    return true;
}

} // namespace VMK
