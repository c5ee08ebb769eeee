/*
 * Reads a PE file's resource tree from its raw bytes. readLayout checks the MZ and PE headers and
 * collects the section table and the resource data directory. fileOffset maps an address in the
 * loaded image to a file offset through those sections. DirectoryWalker then walks the three
 * levels (type, name, language) from the resource directory's file offset and appends one
 * ResourceEntry, with a copy of its bytes, per data leaf. Each read is bounds-checked, and a
 * failure returns nullopt with a message in error.
 */
#include "PeResourceReader.h"

namespace resources {
namespace {

constexpr uint16_t kPe32 = 0x10B;
constexpr uint16_t kPe32Plus = 0x20B;
// Resources are entry 2 of the optional header's data directories.
constexpr size_t kResourceDirectoryIndex = 2;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSymbolSize = 18;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
// In a directory entry this bit marks a string name, or a subdirectory target; the remaining bits
// are then an offset.
constexpr uint32_t kHighBit = 0x80000000u;

struct Section {
    std::string name;
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawOffset;
    uint32_t rawSize;
};

struct Layout {
    std::vector<Section> sections;
    uint32_t resourceRva = 0;
    uint32_t resourceSize = 0;
};

bool within(const std::vector<uint8_t>& bytes, size_t offset, size_t size)
{
    // Written as a subtraction so that offset + size cannot overflow. An offset equal to the size
    // with a size of 0 passes.
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

// A section name longer than eight characters is kept as "/offset" into the COFF string table,
// which follows the symbol table (debug sections are named so).
std::string longSectionName(const std::vector<uint8_t>& bytes, size_t stringTable, const std::string& reference)
{
    // The decimal digits after '/' give the offset, so "/4" gives 4. Any other character, or an
    // empty name at that offset, keeps the reference as it is.
    size_t offset = 0;
    for (size_t i = 1; i < reference.size(); ++i) {
        if (reference[i] < '0' || reference[i] > '9')
            return reference;
        offset = offset * 10 + static_cast<size_t>(reference[i] - '0');
    }
    std::string name;
    for (size_t at = stringTable + offset; at < bytes.size() && bytes[at]; ++at)
        name += static_cast<char>(bytes[at]);
    return name.empty() ? reference : name;
}

std::optional<Layout> readLayout(const std::vector<uint8_t>& bytes, std::string& error)
{
    if (!within(bytes, 0, 0x40) || bytes[0] != 'M' || bytes[1] != 'Z') {
        error = "not a Windows executable (no MZ header)";
        return std::nullopt;
    }
    // The PE header's file offset is stored at 0x3C of the MZ header.
    const size_t pe = read32(&bytes[0x3C]);
    // 24 bytes: the "PE\0\0" signature plus the 20-byte COFF header, whose section count, symbol
    // table offset, symbol count and optional header size are read next.
    if (!within(bytes, pe, 24) || bytes[pe] != 'P' || bytes[pe + 1] != 'E' || bytes[pe + 2] || bytes[pe + 3]) {
        error = "no PE header";
        return std::nullopt;
    }
    const size_t sectionCount = read16(&bytes[pe + 6]);
    const size_t symbolTable = read32(&bytes[pe + 12]);
    const size_t symbolCount = read32(&bytes[pe + 16]);
    const size_t optionalSize = read16(&bytes[pe + 20]);
    const size_t optional = pe + 24;
    if (!within(bytes, optional, optionalSize) || optionalSize < 2) {
        error = "truncated optional header";
        return std::nullopt;
    }
    const uint16_t magic = read16(&bytes[optional]);
    if (magic != kPe32 && magic != kPe32Plus) {
        error = "unknown optional header";
        return std::nullopt;
    }
    // The directory count sits at 92 in PE32 and at 108 in PE32+, where wider fields push it 16
    // bytes later.
    const size_t countField = optional + (magic == kPe32 ? 92 : 108);
    const size_t directories = countField + 4;
    Layout layout;
    // A count of 2 or less, or a header too short to hold the count, leaves the resource address
    // and size at 0.
    if (countField + 4 <= optional + optionalSize && read32(&bytes[countField]) > kResourceDirectoryIndex) {
        // Each directory is 8 bytes, address then size, so entry 2 starts 16 bytes in.
        const size_t entry = directories + kResourceDirectoryIndex * 8;
        if (entry + 8 > optional + optionalSize) {
            error = "truncated data directories";
            return std::nullopt;
        }
        layout.resourceRva = read32(&bytes[entry]);
        layout.resourceSize = read32(&bytes[entry + 4]);
    }
    // Section headers follow the optional header directly, 40 bytes each.
    const size_t table = optional + optionalSize;
    if (!within(bytes, table, sectionCount * kSectionHeaderSize)) {
        error = "truncated section table";
        return std::nullopt;
    }
    for (size_t i = 0; i < sectionCount; ++i) {
        const uint8_t* header = &bytes[table + i * kSectionHeaderSize];
        Section section;
        for (size_t c = 0; c < 8 && header[c]; ++c)
            section.name += static_cast<char>(header[c]);
        if (section.name.size() > 1 && section.name[0] == '/')
            section.name = longSectionName(bytes, symbolTable + symbolCount * kSymbolSize, section.name);
        section.virtualSize = read32(header + 8);
        section.virtualAddress = read32(header + 12);
        section.rawSize = read32(header + 16);
        section.rawOffset = read32(header + 20);
        layout.sections.push_back(section);
    }
    return layout;
}

// The file offset of `size` bytes at an address of the loaded image; nullopt when no section's
// stored bytes hold them.
std::optional<size_t> fileOffset(const Layout& layout, uint32_t rva, size_t size)
{
    for (const Section& section : layout.sections) {
        // Only stored bytes count, so rawSize bounds the range, not virtualSize. Example: address
        // 0x3010 with size 0x20, in a section at 0x3000 with rawSize 0x800 and rawOffset 0x1200,
        // gives 0x1210.
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize &&
            size <= section.rawSize - (rva - section.virtualAddress))
            return size_t{section.rawOffset} + (rva - section.virtualAddress);
    }
    return std::nullopt;
}

class DirectoryWalker {
public:
    DirectoryWalker(const std::vector<uint8_t>& bytes, const Layout& layout, size_t base)
        : bytes_(bytes), layout_(layout), base_(base)
    {
    }

    // Walks the directory at `offset` (from the section's start) at `level` (0 type, 1 name,
    // 2 language), collecting entries.
    bool walk(size_t offset, int level, ResourceEntry path, std::vector<ResourceEntry>& out, std::string& error)
    {
        if (!inSection(offset, kDirectoryHeaderSize)) {
            error = "resource directory outside its section";
            return false;
        }
        const uint8_t* header = &bytes_[base_ + offset];
        // The header's last two words count the named and the numbered entries; both kinds follow
        // the header, 8 bytes each.
        const size_t count = size_t{read16(header + 12)} + read16(header + 14);
        if (!inSection(offset + kDirectoryHeaderSize, count * kDirectoryEntrySize)) {
            error = "resource directory entries outside its section";
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* entry = header + kDirectoryHeaderSize + i * kDirectoryEntrySize;
            const uint32_t nameField = read32(entry);
            const uint32_t target = read32(entry + 4);
            ResourceName name;
            if (nameField & kHighBit) {
                if (!readText(nameField & ~kHighBit, name.text, error))
                    return false;
            } else {
                // A numbered name keeps the low 16 bits.
                name.number = static_cast<uint16_t>(nameField);
            }
            ResourceEntry next = path;
            // Level 0 sets the type, 1 the name and 2 the language, where a named language counts
            // as 0.
            if (level == 0)
                next.type = name;
            else if (level == 1)
                next.name = name;
            else
                next.language = name.number.value_or(0);
            const bool subdirectory = target & kHighBit;
            // Levels 0 and 1 must point to subdirectories and level 2 to data, which also stops
            // the recursion after three levels.
            if (subdirectory != (level < 2)) {
                error = "resource directory deeper or shallower than three levels";
                return false;
            }
            // Each entry works on its own copy of path, so siblings never see each other's names.
            if (subdirectory ? !walk(target & ~kHighBit, level + 1, std::move(next), out, error)
                             : !readData(target, std::move(next), out, error))
                return false;
        }
        return true;
    }

private:
    bool inSection(size_t offset, size_t size) const
    {
        // Offsets are relative to the resource directory and must stay within both resourceSize
        // and the file.
        return offset <= layout_.resourceSize && size <= layout_.resourceSize - offset &&
               within(bytes_, base_ + offset, size);
    }

    bool readText(size_t offset, std::u16string& text, std::string& error) const
    {
        // A name is a 16-bit count of UTF-16 units followed by those units.
        if (!inSection(offset, 2) || !inSection(offset + 2, size_t{read16(&bytes_[base_ + offset])} * 2)) {
            error = "resource name outside its section";
            return false;
        }
        const size_t length = read16(&bytes_[base_ + offset]);
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char16_t>(read16(&bytes_[base_ + offset + 2 + i * 2]));
        return true;
    }

    bool readData(size_t offset, ResourceEntry entry, std::vector<ResourceEntry>& out, std::string& error) const
    {
        if (!inSection(offset, kDataEntrySize)) {
            error = "resource data entry outside its section";
            return false;
        }
        // The leaf's address is an image address, not a directory offset, so it is mapped through
        // the sections.
        const uint32_t rva = read32(&bytes_[base_ + offset]);
        const uint32_t size = read32(&bytes_[base_ + offset + 4]);
        const auto at = fileOffset(layout_, rva, size);
        if (!at) {
            error = "resource data outside the file";
            return false;
        }
        entry.data.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(*at),
                          bytes_.begin() + static_cast<std::ptrdiff_t>(*at + size));
        out.push_back(std::move(entry));
        return true;
    }

    const std::vector<uint8_t>& bytes_;
    const Layout& layout_;
    const size_t base_; // file offset of the resource directory
};

} // namespace

std::optional<std::vector<ResourceEntry>> readPeResources(const std::vector<uint8_t>& bytes, std::string& error)
{
    const auto layout = readLayout(bytes, error);
    if (!layout)
        return std::nullopt;
    std::vector<ResourceEntry> entries;
    // A file without a resource directory is not an error and yields an empty list.
    if (layout->resourceRva == 0 || layout->resourceSize == 0)
        return entries;
    // Only the 16-byte root header is checked here; walk checks each later read against
    // resourceSize.
    const auto base = fileOffset(*layout, layout->resourceRva, kDirectoryHeaderSize);
    if (!base) {
        error = "resource directory outside the file";
        return std::nullopt;
    }
    DirectoryWalker walker(bytes, *layout, *base);
    if (!walker.walk(0, 0, ResourceEntry{}, entries, error))
        return std::nullopt;
    return entries;
}

std::vector<std::string> peSectionNames(const std::vector<uint8_t>& bytes)
{
    // A layout that fails to read yields an empty list, and its message is dropped.
    std::string error;
    const auto layout = readLayout(bytes, error);
    std::vector<std::string> names;
    if (layout) {
        for (const auto& section : layout->sections)
            names.push_back(section.name);
    }
    return names;
}

} // namespace resources
