#pragma once
// Decodes a plain context-menu block (header and records) into JSON: the header, every record
// with its raw bytes, the menu tree the entry counts make, and what does not hold.
#include <cstdint>
#include <string>
#include <vector>

namespace reader {

// One JSON object describing the block; `valid` is false when a record or a count is wrong.
std::string decodeMenu(const std::vector<uint8_t>& block, uint8_t units, bool& valid);

} // namespace reader
