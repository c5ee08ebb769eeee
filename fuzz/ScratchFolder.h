#pragma once
// A folder of the fuzzing process's own below the host's temporary folder, for what the machine
// keeps on disk; removed when the process ends normally.
#include <filesystem>

namespace fuzz {

const std::filesystem::path& scratchFolder();

} // namespace fuzz
