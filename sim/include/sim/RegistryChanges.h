#pragma once
// What one change of the registry did, key by key, in the order it was done. The registry
// appends these records to its journal instead of writing itself whole, so that saving a change
// costs what the change holds, not what the registry holds. Each record takes the key's state
// after the change. A path runs from the root: the hive's name, then the keys below it.
#include "sim/RegistryKey.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class RegistryChanges {
public:
    using KeyPath = std::vector<std::wstring>;

    // The key was made, or its last write time changed.
    void keyWritten(const KeyPath& path, const RegistryKey& key);
    // The key's value `name` was set, and the key's time with it.
    void valueWritten(const KeyPath& path, const RegistryKey& key, std::wstring_view name);
    void valueRemoved(const KeyPath& path, const RegistryKey& key, std::wstring_view name);
    // The key at `path` went, with everything below it; `parent` took the time of its removal.
    void keyRemoved(const KeyPath& path, const RegistryKey& parent);
    // The key lost its values and sub-keys.
    void keyCleared(const KeyPath& path, const RegistryKey& key);

    bool empty() const noexcept { return records_.empty(); }
    // The records as the journal holds them.
    const std::vector<uint8_t>& records() const noexcept { return records_; }

private:
    std::vector<uint8_t> records_;
};

} // namespace sim
