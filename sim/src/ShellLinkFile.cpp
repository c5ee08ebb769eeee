/*
 * Writes and reads Windows shell link (.lnk) files holding four fields: a target shell item given
 * by its parsing name, a local path, a description and a Darwin descriptor. bytes() lays out the
 * fixed 76-byte header, then each optional part only when its field is non-empty, in the order the
 * header flags list them. parse() walks the same order with Reader and checks every length against
 * the end. It keeps those four fields and steps over the other string data and extra blocks.
 */
#include "sim/ShellLinkFile.h"
#include "LittleEndianBytes.h"

#include "sim/Text.h"

#include <cstring>

namespace sim {
namespace {

// 0x4C is 76 bytes: size (4), class id (16), flags (4), attributes (4), three times (24), file
// size, icon index and show command (4 each), hot key (2) and reserved (10).
constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kHasLinkTargetIdList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kIsUnicode = 0x80;
constexpr uint32_t kHasDarwinId = 0x1000;
constexpr uint32_t kLinkInfoHeaderSize = 0x24; // with the Unicode path offsets
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kDarwinSignature = 0xA0000006;
// 0x314 is 788 bytes: size and signature (8), then 260 bytes of narrow text and 520 of UTF-16.
constexpr uint32_t kDarwinBlockSize = 0x314;
constexpr size_t kDarwinAnsiBytes = 260;
constexpr size_t kDarwinUnicodeBytes = 520;
constexpr uint32_t kShowNormal = 1;

// Overwrites four bytes already in `out`, so offsets can be filled in after the parts they point
// at are written.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads little-endian numbers and checks every read against the end.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    // at_ may lie past the end after seek, so this checks that first; u16 and u32 do no checking
    // of their own and must follow a has call.
    bool has(size_t count) const { return at_ <= bytes_.size() && bytes_.size() - at_ >= count; }
    uint16_t u16()
    {
        const uint16_t v = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return v;
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
        at_ += 4;
        return v;
    }
    size_t at() const { return at_; }
    void seek(size_t at) { at_ = at; }
    const uint8_t* data() const { return bytes_.data() + at_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

// A NUL-terminated UTF-16LE text starting at `at` within [begin, end); nullopt without a terminator.
std::optional<std::wstring> utf16At(const std::vector<uint8_t>& bytes, size_t at, size_t end)
{
    // Steps two bytes at a time, so only a terminator at an even distance from `at` counts; the
    // returned text excludes the terminator.
    for (size_t i = at; i + 1 < end && i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return fromUtf16le(bytes.data() + at, i - at);
    }
    return std::nullopt;
}

std::vector<uint8_t> linkInfo(const std::wstring& path)
{
    // The narrow copy of the path is UTF-8, which readLinkInfo decodes the same way.
    const std::string ansi = toUtf8(path);
    const std::vector<uint8_t> unicode = toUtf16le(path);
    // The 0x24-byte header is reserved as zeros and filled by set32 once every offset is known.
    std::vector<uint8_t> info(kLinkInfoHeaderSize, 0);
    const uint32_t volumeOffset = kLinkInfoHeaderSize;
    // VolumeID: size, drive type, serial number, label offset, then an empty label.
    put32(info, 0x11);
    put32(info, kDriveFixed);
    put32(info, 0x1234ABCD);
    put32(info, 0x10);
    // The label offset 0x10 points at this zero byte, which makes the volume id 17 (0x11) bytes
    // long.
    info.push_back(0);
    const uint32_t basePathOffset = static_cast<uint32_t>(info.size());
    info.insert(info.end(), ansi.begin(), ansi.end());
    info.push_back(0);
    // The narrow and Unicode common path suffixes are both empty: each is only its terminator.
    const uint32_t suffixOffset = static_cast<uint32_t>(info.size());
    info.push_back(0);
    const uint32_t basePathUnicodeOffset = static_cast<uint32_t>(info.size());
    info.insert(info.end(), unicode.begin(), unicode.end());
    put16(info, 0);
    const uint32_t suffixUnicodeOffset = static_cast<uint32_t>(info.size());
    put16(info, 0);
    // The first field is the size of the whole block, header included, which parse uses to step
    // over it.
    set32(info, 0, static_cast<uint32_t>(info.size()));
    set32(info, 4, kLinkInfoHeaderSize);
    set32(info, 8, kVolumeIdAndLocalBasePath);
    set32(info, 12, volumeOffset);
    set32(info, 16, basePathOffset);
    set32(info, 20, 0);
    set32(info, 24, suffixOffset);
    set32(info, 28, basePathUnicodeOffset);
    set32(info, 32, suffixUnicodeOffset);
    return info;
}

std::optional<std::wstring> readLinkInfo(const std::vector<uint8_t>& bytes, size_t start, size_t size)
{
    // 0x1C bytes cover the fields up to the base path offset; a block running past the end of the
    // file is refused.
    if (size < 0x1C || start + size > bytes.size())
        return std::nullopt;
    Reader r(bytes);
    r.seek(start + 4);
    const uint32_t headerSize = r.u32();
    const uint32_t flags = r.u32();
    r.u32(); // volume id offset
    const uint32_t basePathOffset = r.u32();
    // Without a local base path there is nothing to read, which gives an empty path rather than a
    // failure.
    if (!(flags & kVolumeIdAndLocalBasePath))
        return std::wstring();
    // A header of 0x24 bytes or more carries the Unicode base path offset at byte 28, which is
    // read instead of the narrow copy.
    if (headerSize >= kLinkInfoHeaderSize && size >= kLinkInfoHeaderSize) {
        r.seek(start + 28);
        const uint32_t unicodeOffset = r.u32();
        if (unicodeOffset < size)
            return utf16At(bytes, start + unicodeOffset, start + size);
        return std::nullopt;
    }
    if (basePathOffset >= size)
        return std::nullopt;
    const char* text = reinterpret_cast<const char*>(bytes.data() + start + basePathOffset);
    // The narrow path must end within the block: strnlen reaching the block's end means it has no
    // terminator.
    const size_t length = strnlen(text, size - basePathOffset);
    if (length == size - basePathOffset)
        return std::nullopt;
    return fromUtf8(std::string_view(text, length));
}

} // namespace

std::vector<uint8_t> shellItemData(const std::wstring& parsingName)
{
    // A shell item here is only the parsing name in UTF-16LE with a two-byte terminator, so "C:"
    // becomes 6 bytes.
    std::vector<uint8_t> data = toUtf16le(parsingName);
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::optional<std::wstring> parsingNameOfItem(const uint8_t* data, size_t size)
{
    // Only the shape shellItemData writes is accepted: an even size of at least 2 that ends in two
    // zero bytes.
    if (size < 2 || size % 2 || data[size - 1] != 0 || data[size - 2] != 0)
        return std::nullopt;
    return fromUtf16le(data, size - 2);
}

std::vector<uint8_t> ShellLinkFile::bytes() const
{
    // The Unicode flag is always set, so the name below is written in UTF-16; each other flag
    // follows a non-empty field.
    uint32_t flags = kIsUnicode;
    if (!itemParsingName.empty())
        flags |= kHasLinkTargetIdList;
    if (!localPath.empty())
        flags |= kHasLinkInfo;
    if (!description.empty())
        flags |= kHasName;
    if (!darwinDescriptor.empty())
        flags |= kHasDarwinId;

    std::vector<uint8_t> out;
    put32(out, kHeaderSize);
    out.insert(out.end(), std::begin(kLinkClsid), std::end(kLinkClsid));
    put32(out, flags);
    put32(out, 0x20); // FILE_ATTRIBUTE_ARCHIVE
    out.insert(out.end(), 24, 0); // creation, access and write times
    put32(out, 0);                // file size
    put32(out, 0);                // icon index
    put32(out, kShowNormal);
    put16(out, 0);                // hot key
    out.insert(out.end(), 10, 0); // reserved

    if (flags & kHasLinkTargetIdList) {
        const std::vector<uint8_t> item = shellItemData(itemParsingName);
        // The list size counts the item's size field, the item and the two-byte terminator, but
        // not itself. For "C:" the item is 6 bytes, its size 8 and the list size 10.
        put16(out, static_cast<uint16_t>(2 + item.size() + 2));
        put16(out, static_cast<uint16_t>(2 + item.size()));
        out.insert(out.end(), item.begin(), item.end());
        put16(out, 0);
    }
    if (flags & kHasLinkInfo) {
        const std::vector<uint8_t> info = linkInfo(localPath);
        out.insert(out.end(), info.begin(), info.end());
    }
    if (flags & kHasName) {
        const std::vector<uint8_t> text = toUtf16le(description);
        // The name is preceded by its length in UTF-16 units and has no terminator.
        put16(out, static_cast<uint16_t>(text.size() / 2));
        out.insert(out.end(), text.begin(), text.end());
    }
    if (flags & kHasDarwinId) {
        put32(out, kDarwinBlockSize);
        put32(out, kDarwinSignature);
        std::string ansi = toUtf8(darwinDescriptor);
        // resize cuts a longer descriptor and pads a shorter one with zeros, so the narrow text
        // fills 259 bytes and its terminator makes 260.
        ansi.resize(kDarwinAnsiBytes - 1);
        out.insert(out.end(), ansi.begin(), ansi.end());
        out.push_back(0);
        std::vector<uint8_t> unicode = toUtf16le(darwinDescriptor);
        // Likewise 518 bytes and a two-byte terminator make the 520 bytes of UTF-16, which keeps
        // the block at exactly 0x314.
        unicode.resize(kDarwinUnicodeBytes - 2, 0);
        out.insert(out.end(), unicode.begin(), unicode.end());
        put16(out, 0);
    }
    // A zero-size block ends the extra data; parse stops at any size below 4.
    put32(out, 0); // terminal block
    return out;
}

bool ShellLinkFile::hasSignature(const uint8_t* first)
{
    static_assert(kSignatureSize == 4 + sizeof kLinkClsid, "the header size field and the class id");
    // `first` must hold at least kSignatureSize (20) bytes; the header size is compared as a
    // little-endian 32-bit number.
    const uint32_t headerSize = first[0] | (first[1] << 8) | (first[2] << 16) | (uint32_t(first[3]) << 24);
    return headerSize == kHeaderSize && std::memcmp(first + 4, kLinkClsid, sizeof kLinkClsid) == 0;
}

std::optional<ShellLinkFile> ShellLinkFile::parse(const std::vector<uint8_t>& bytes)
{
    Reader r(bytes);
    if (!r.has(kHeaderSize) || !hasSignature(r.data()))
        return std::nullopt;
    // The flags sit after the 4-byte size and the 16-byte class id.
    r.seek(20);
    const uint32_t flags = r.u32();
    r.seek(kHeaderSize);
    ShellLinkFile link;
    if (flags & kHasLinkTargetIdList) {
        if (!r.has(2))
            return std::nullopt;
        const uint16_t listSize = r.u16();
        // listEnd is computed before the has check so that the seek below lands after the whole
        // list, even though only its first item is read.
        const size_t listEnd = r.at() + listSize;
        if (!r.has(listSize))
            return std::nullopt;
        // Fewer than 4 bytes cannot hold an item and the terminator, so such a list is stepped
        // over with no item name.
        if (listSize >= 4) {
            const uint16_t itemSize = r.u16();
            // itemSize counts its own 2 bytes, so the item must end within the list.
            if (itemSize < 2 || r.at() - 2 + itemSize > listEnd)
                return std::nullopt;
            const auto name = parsingNameOfItem(r.data(), itemSize - 2u);
            if (!name)
                return std::nullopt;
            link.itemParsingName = *name;
        }
        r.seek(listEnd);
    }
    if (flags & kHasLinkInfo) {
        if (!r.has(4))
            return std::nullopt;
        const size_t start = r.at();
        const uint32_t size = r.u32();
        const auto path = readLinkInfo(bytes, start, size);
        if (!path)
            return std::nullopt;
        link.localPath = *path;
        // The link info block is stepped over by its stated size, however much of it readLinkInfo
        // used.
        r.seek(start + size);
    }
    // The string data in order: name, relative path, working directory, arguments, icon location.
    const uint32_t stringFlags[] = {kHasName, 0x8, 0x10, 0x20, 0x40};
    for (uint32_t stringFlag : stringFlags) {
        if (!(flags & stringFlag))
            continue;
        if (!r.has(2))
            return std::nullopt;
        const size_t characters = r.u16();
        // Counts are in characters: a name of 5 characters spans 10 bytes when the Unicode flag is
        // set and 5 without it.
        const size_t size = characters * ((flags & kIsUnicode) ? 2 : 1);
        if (!r.has(size))
            return std::nullopt;
        // Only the name is kept; the other four strings are read past.
        if (stringFlag == kHasName)
            link.description = (flags & kIsUnicode) ? fromUtf16le(r.data(), size)
                                                    : fromUtf8(std::string_view(reinterpret_cast<const char*>(r.data()), size));
        r.seek(r.at() + size);
    }
    // Extra data blocks until the terminal block.
    while (r.has(4)) {
        const size_t start = r.at();
        const uint32_t size = r.u32();
        // Sizes below 4, the zero terminal block among them, end the walk, while sizes 4 to 7
        // cannot hold a signature and make the file refused.
        if (size < 4)
            break;
        if (size < 8 || !r.has(size - 4))
            return std::nullopt;
        const uint32_t signature = r.u32();
        // A Darwin block is recognised only at its exact size, and its Unicode text starts after
        // the 8-byte header and the 260 narrow bytes; other blocks are skipped by their size.
        if (signature == kDarwinSignature && size == kDarwinBlockSize) {
            const auto unicode = utf16At(bytes, start + 8 + kDarwinAnsiBytes, start + size);
            if (!unicode)
                return std::nullopt;
            link.darwinDescriptor = *unicode;
        }
        r.seek(start + size);
    }
    return link;
}

} // namespace sim
