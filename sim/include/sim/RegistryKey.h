#pragma once
// A key of the machine's registry with its values and sub-keys. Names keep the case they were
// created with and are found whatever the case. Value data keep Windows' byte layout
// (UTF-16LE strings with their terminators, little-endian numbers).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct RegistryValue {
    std::wstring name; // empty: the key's default value
    uint32_t type = 0; // REG_SZ, REG_DWORD, ... with Windows' numbers
    std::vector<uint8_t> data;
};

struct RegistryKey {
    std::wstring name;
    // Tells a key from a later key of the same name, so that an open handle to a deleted key
    // does not silently reach its successor.
    uint64_t id = 0;
    uint64_t lastWriteTime = 0; // FILETIME: 100 ns since 1601 (UTC)
    // In the order they were first written; Windows enumerates values that way.
    std::vector<RegistryValue> values;
    // By folded name: enumerated in name order, as Windows does.
    std::map<std::wstring, RegistryKey> subkeys;

    RegistryKey* child(std::wstring_view name);
    const RegistryKey* child(std::wstring_view name) const;
    // The named sub-key, created (with the given id and time) when missing.
    RegistryKey& childOrNew(std::wstring_view name, uint64_t id, uint64_t time, bool* created = nullptr);
    bool removeChild(std::wstring_view name);

    RegistryValue* value(std::wstring_view name);
    const RegistryValue* value(std::wstring_view name) const;
    void setValue(std::wstring_view name, uint32_t type, std::vector<uint8_t> data);
    bool removeValue(std::wstring_view name);
};

} // namespace sim
