#pragma once
// Reads the resources of a Windows program or library file (PE): the resource directory's
// three levels, type, name and language, down to each resource's data.
#include "ResourceEntry.h"

#include <optional>
#include <string>
#include <vector>

namespace resources {

// The entries of the file's resource section, empty when it has none; nullopt with `error` set
// when the bytes are not a PE file or its resource directory is damaged.
std::optional<std::vector<ResourceEntry>> readPeResources(const std::vector<uint8_t>& bytes, std::string& error);

// The names of the file's sections, in file order ("" when it is not a PE file).
std::vector<std::string> peSectionNames(const std::vector<uint8_t>& bytes);

} // namespace resources
