#pragma once
// The machine's own format for the resources of a program or library file: string tables,
// icons and cursors, and a version resource. Language libraries ("resource-de.dll") and the
// program's file are files of this format on the machine's disk; the platform's LoadStringW,
// LoadIconW, LoadImageW and GetFileVersionInfoW read them. Build one with the add... functions
// and write bytes() to the disk (sim::Disk::writeFile), or describe it in the machine
// description. The layout is documented in docs/machine-description.md.
#include "sim/VersionInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class ResourceFile {
public:
    // An icon or a cursor: 32-bit pixels, 0xAARRGGBB, rows from the top.
    struct Image {
        uint16_t width = 0;
        uint16_t height = 0;
        uint16_t hotspotX = 0; // cursors only
        uint16_t hotspotY = 0;
        std::vector<uint32_t> pixels;
    };

    // A solid square image of the given colour, handy for tests and descriptions.
    static Image solidImage(uint16_t size, uint32_t argb);

    void addString(uint32_t id, std::wstring text) { strings_[id] = std::move(text); }
    void addIcon(uint32_t id, Image image) { icons_[id] = std::move(image); }
    void addCursor(uint32_t id, Image image) { cursors_[id] = std::move(image); }
    void setVersion(VersionInfo version) { version_ = std::move(version); }

    const std::wstring* string(uint32_t id) const;
    const Image* icon(uint32_t id) const;
    const Image* cursor(uint32_t id) const;
    bool hasStrings() const noexcept { return !strings_.empty(); }
    // The icon of the lowest id, as the shell takes a program's first icon; null without one.
    const Image* firstIcon() const { return icons_.empty() ? nullptr : &icons_.begin()->second; }
    // The version resource in the file layout (UTF-16), as stored.
    const std::optional<VersionInfo>& version() const noexcept { return version_; }

    std::vector<uint8_t> bytes() const;
    // nullopt when the bytes are not a resource file of this format or are damaged.
    static std::optional<ResourceFile> parse(const std::vector<uint8_t>& bytes);

    // What read() keeps of a file: every resource, or only the one a caller looks at.
    enum class Keep { Everything, FirstIcon, Version };
    // Exactly `count` bytes at `offset` of the file into `into`; false when they cannot be read.
    using RangeReader = std::function<bool(uint64_t offset, uint8_t* into, size_t count)>;
    // Reads a file of this format of `size` bytes in place: its header and entry table, then the
    // data of the entries kept and nothing else, so that a program file costs what its kept
    // resources cost, whatever its code (entries of other types, bytes after the last entry)
    // takes. Every entry's place is checked against the file's size before anything is read
    // there. nullopt when the file is not of this format, its table is damaged, or a kept
    // entry is.
    static std::optional<ResourceFile> read(uint64_t size, const RangeReader& read, Keep keep);

private:
    std::map<uint32_t, std::wstring> strings_;
    std::map<uint32_t, Image> icons_;
    std::map<uint32_t, Image> cursors_;
    std::optional<VersionInfo> version_;
};

} // namespace sim
