#pragma once
// Reads the resource compiler's .res file: a sequence of resource headers, each followed by
// its data, every part aligned to four bytes.
#include "ResourceEntry.h"

#include <optional>
#include <vector>

namespace resources {

// nullopt when the bytes are not such a file or are damaged. The empty entry a .res file
// starts with is left out.
std::optional<std::vector<ResourceEntry>> readResFile(const std::vector<uint8_t>& bytes);

} // namespace resources
