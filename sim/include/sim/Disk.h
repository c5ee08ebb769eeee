#pragma once
// The machine's disk: every drive is a folder below the machine's root on the host
// (<root>/disk/c for C:), so files the program writes survive a restart. Windows paths reach
// host files case-insensitively: an existing name is found whatever its spelling, a new one
// keeps the spelling it was created with. A name that does not fit the 8.3 form is found by its
// short name too, as NTFS gives one. On the first boot of a root the standard folders of
// Windows and the files of the <disk> section of the description are created; every later boot
// adds the installation's files that the program folder lacks.
#include "sim/Installation.h"
#include "sim/Machine.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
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
    // matched without regard to case, or by their 8.3 short names ("PROGRA~2"). nullopt when the
    // path is not of that form or its drive does not exist.
    std::optional<std::filesystem::path> hostPath(std::wstring_view windowsPath) const;
    // The name the path's last file or folder has on the disk, however the path spelled it (its
    // long name in any case, or its short name); nullopt when it does not exist, and for a drive.
    std::optional<std::wstring> nameOnDisk(std::wstring_view windowsPath) const;

    // Helpers for tests and for parts that put files on the disk. writeFile creates the
    // missing folders and replaces the file as a whole.
    bool writeFile(std::wstring_view windowsPath, const std::vector<uint8_t>& bytes) const;
    std::optional<std::vector<uint8_t>> readFile(std::wstring_view windowsPath) const;
    bool createFolders(std::wstring_view windowsPath) const;
    bool exists(std::wstring_view windowsPath) const;

    // Test helper: a disk that fills up. Once `bytes` more bytes have gone into files, every
    // write to a file stores only what still fits and fails; nullopt makes the disk whole again.
    void failWritesAfter(std::optional<uint64_t> bytes);
    // The platform, before it writes `wanted` bytes to a file: how many of them the disk takes
    // (all, unless a failure was asked for), counted against what is left.
    uint64_t admitWrite(uint64_t wanted);
    // Bytes written to files through the platform since the machine booted.
    uint64_t bytesWritten();

private:
    void seed(Machine& machine) const;
    // Later boots: the installation's files the program folder lacks or holds in another version.
    void updateInstalledFiles(Machine& machine) const;
    // One file of the installation into the program folder. A file a crash lost or cut short
    // differs from the installation's and is written again at the next boot.
    void installFile(const std::wstring& programFolder, const InstalledFile& file) const;
    // The host path of a file about to be written, its missing folders created first.
    std::optional<std::filesystem::path> hostPathForWriting(std::wstring_view windowsPath) const;

    std::filesystem::path disk_;
    std::mutex spaceLock_;
    std::optional<uint64_t> spaceLeft_; // guarded by spaceLock_; nullopt: no failure asked for
    uint64_t written_ = 0;              // guarded by spaceLock_
};

} // namespace sim
