#pragma once
// The registry's file layout (all numbers little-endian, texts UTF-16LE):
//   8 bytes "MVREG001", then the root key.
//   key:   id (8), last write time (8), name length in bytes (4), name,
//          value count (4), values, sub-key count (4), sub-keys.
//   value: name length in bytes (4), name, type (4), data size (4), data.
#include "sim/RegistryKey.h"

#include <optional>
#include <vector>

namespace sim {

std::vector<uint8_t> encodeRegistry(const RegistryKey& root);
// nullopt when the bytes are not a registry file or are damaged.
std::optional<RegistryKey> decodeRegistry(const std::vector<uint8_t>& bytes);

} // namespace sim
