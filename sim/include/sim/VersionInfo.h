#pragma once
// A file's version resource: the fixed version numbers and, per language and code page, a
// table of texts ("ProductName", "FileVersion" ...). encode() writes the nested block layout of
// Windows (VS_VERSIONINFO with its StringFileInfo and VarFileInfo\Translation), with characters
// of the given width: 2 for the UTF-16 form kept in files, sizeof(wchar_t) for the form a
// program receives in memory. find() walks such a block the way VerQueryValue does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

struct VersionInfo {
    struct StringTable {
        uint16_t language = 0x0409;
        uint16_t codePage = 1200;
        std::vector<std::pair<std::wstring, std::wstring>> strings;
    };

    // Four 16-bit parts, the most significant first: 1.2.3.4 is 0x0001000200030004.
    uint64_t fileVersion = 0;
    uint64_t productVersion = 0;
    uint32_t fileFlags = 0;
    uint32_t fileOs = 0x00040004;  // VOS_NT_WINDOWS32
    uint32_t fileType = 1;         // VFT_APP; VFT_DLL is 2
    // One table per language and code page; their order is the translation list's order.
    std::vector<StringTable> tables;

    // "1.2.3.4" (missing parts are 0); nullopt when the text is not such a version.
    static std::optional<uint64_t> parseVersion(std::string_view text);

    std::vector<uint8_t> encode(size_t charWidth) const;
    static std::optional<VersionInfo> decode(const uint8_t* block, size_t size, size_t charWidth);

    // A value found in an encoded block: where it starts, its length (characters for texts,
    // bytes for binary values) and whether it is text.
    struct Found {
        size_t offset;
        size_t length;
        bool text;
    };
    // subBlock: "\" for the fixed part, "\VarFileInfo\Translation", "\StringFileInfo\040904b0\Name".
    static std::optional<Found> find(const uint8_t* block, size_t size, size_t charWidth, std::wstring_view subBlock);
};

} // namespace sim
