#pragma once
// The machine's disk: every drive is a folder below the machine's root on the host
// (<root>/disk/c for C:), so files the program writes survive a restart. Windows paths reach
// host files case-insensitively: an existing name is found whatever its spelling, a new one
// keeps the spelling it was created with. On the first boot of a root the standard folders of
// Windows and the files of the <disk> section of the description are created; every later boot
// adds the installation's files that the program folder lacks.
#include "sim/Machine.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Disk : public Component {
public:
    explicit Disk(Machine& machine);

    // The host path of a normalised absolute Windows path ("C:\dir\file.txt": a drive letter,
    // a colon, backslash-separated names without "." or ".."). Existing folders and files are
    // matched without regard to case. nullopt when the path is not of that form or its drive
    // does not exist.
    std::optional<std::filesystem::path> hostPath(std::wstring_view windowsPath) const;

    // Helpers for tests and for parts that put files on the disk. writeFile creates the
    // missing folders and replaces the file as a whole.
    bool writeFile(std::wstring_view windowsPath, const std::vector<uint8_t>& bytes) const;
    std::optional<std::vector<uint8_t>> readFile(std::wstring_view windowsPath) const;
    bool createFolders(std::wstring_view windowsPath) const;
    bool exists(std::wstring_view windowsPath) const;

private:
    void seed(Machine& machine) const;
    // Later boots: the installation's files the program folder lacks or holds in another version.
    void updateInstalledFiles(Machine& machine) const;

    std::filesystem::path disk_;
};

} // namespace sim
