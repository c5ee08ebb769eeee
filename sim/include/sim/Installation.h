#pragma once
// The files the program's installer puts beside the program (the repository's installation
// folder, built in): the disk writes them into the program's folder on a machine's first boot.
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct InstalledFile {
    // Relative to the program's folder, with backslashes ("ui\common\img\a.png").
    std::wstring path;
    std::vector<uint8_t> bytes;
};

std::vector<InstalledFile> installationFiles();

} // namespace sim
