#pragma once
// The registry's journal (registry.log beside the snapshot registry.dat): the changes made since
// the snapshot, appended one entry per change, so that a change is saved in time proportional to
// what it changed. All numbers little-endian, texts UTF-16LE with their byte length (4) before them:
//   header: 8 bytes "MVRJNL01", the tag of the snapshot whose later changes follow (8).
//   entry:  payload size (4), FNV-1a 32-bit hash of the payload (4), payload: the records of one
//           change (sim::RegistryChanges), applied all or none.
//   record: kind (1), the key's path (name count (4), names), then by kind:
//           1 key written:   id (8), last write time (8)
//           2 value written: key's time (8), name, type (4), data size (4), data
//           3 value removed: key's time (8), name
//           4 key removed:   the parent's time (8)
//           5 key cleared:   key's time (8)
// An entry cut short (a process killed while appending it) or whose hash is wrong ends the journal:
// nothing after it is read, and the next change overwrites it.
#include "sim/RegistryKey.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

constexpr size_t kJournalHeaderSize = 16;

std::vector<uint8_t> journalHeader(uint64_t tag);
// The tag in a journal's header; nullopt when the bytes do not begin with one.
std::optional<uint64_t> journalTag(const uint8_t* bytes, size_t size);
// One entry holding a change's records.
std::vector<uint8_t> journalEntry(const std::vector<uint8_t>& records);

struct JournalReplay {
    size_t consumed = 0; // bytes of the whole entries applied
    size_t skipped = 0;  // records whose key was not there (a journal damaged in a way the hash missed)
};
// Applies the whole entries at the start of `bytes` (the part after the header, or after the
// entries applied before) to the tree, and stops at the first entry cut short or damaged.
JournalReplay replayJournal(RegistryKey& root, const uint8_t* bytes, size_t size);

} // namespace sim
