#pragma once
// What a module's compiled resources hold, decoded: its string tables, the images of an icon
// group and its version block; and the same resources in the simulated machine's module format
// (sim::ResourceFile), so that the Linux build's modules serve exactly what the Windows build's do.
#include "ResourceEntry.h"

#include <sim/ResourceFile.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace resources {

// Every string of the module's string tables by id. nullopt with `error` set on a damaged block.
std::optional<std::map<uint32_t, std::wstring>> stringTable(const std::vector<ResourceEntry>& entries,
                                                            std::string& error);

// The images of the icon group `id`, in the group's order. nullopt with `error` set when the
// group is missing or an image is missing or is not a 32-bit image.
std::optional<std::vector<sim::ResourceFile::Image>> iconGroup(const std::vector<ResourceEntry>& entries,
                                                               uint16_t id, std::string& error);

// The module in the machine's format: its strings, one image per icon group (the standard
// 32-pixel one, else the largest) and its version block. Manifests have no place there.
std::optional<sim::ResourceFile> moduleFile(const std::vector<ResourceEntry>& entries, std::string& error);

} // namespace resources
