#pragma once
// One resource of a Windows module as its compiled forms keep it: type, name, language and the
// data bytes. Types and names are numbers (MAKEINTRESOURCE) or texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace resources {

// Resource types the product's modules use.
enum : uint16_t {
    kTypeIcon = 3,
    kTypeString = 6,
    kTypeGroupIcon = 14,
    kTypeVersion = 16,
    kTypeManifest = 24,
};

struct ResourceName {
    std::optional<uint16_t> number; // set for a numbered name
    std::u16string text;            // a named one's text otherwise

    bool is(uint16_t id) const noexcept { return number && *number == id; }
    std::string display() const;
};

struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    uint16_t language = 0;
    std::vector<uint8_t> data;
};

// Little-endian reads within bounds checked by the caller.
inline uint16_t read16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

inline uint32_t read32(const uint8_t* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (uint32_t(at[3]) << 24);
}

} // namespace resources
