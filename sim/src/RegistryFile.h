#pragma once
// The registry's snapshot file (all numbers little-endian, texts UTF-16LE):
//   8 bytes "MVREG002", the snapshot's tag (8), then the root key. The tag names this snapshot
//   to its journal of later changes (RegistryJournal.h); a file of the first layout, "MVREG001"
//   without a tag, reads with tag 0.
//   key:   id (8), last write time (8), name length in bytes (4), name,
//          value count (4), values, sub-key count (4), sub-keys.
//   value: name length in bytes (4), name, type (4), data size (4), data.
#include "sim/RegistryKey.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

struct RegistrySnapshot {
    RegistryKey root;
    uint64_t tag = 0;
};

std::vector<uint8_t> encodeRegistry(const RegistryKey& root, uint64_t tag);
// nullopt when the bytes are not a registry file or are damaged.
std::optional<RegistrySnapshot> decodeRegistry(const std::vector<uint8_t>& bytes);

// Appends a length-prefixed field as both files hold it.
void putRegistryBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes);
void putRegistryText(std::vector<uint8_t>& out, std::wstring_view text);

} // namespace sim
