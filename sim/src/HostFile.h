#pragma once
// Host-disk helpers of the machine's parts that keep state on disk.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace sim {

// Replaces a file's content as a whole: the bytes go to a temporary file beside it and are
// renamed over it, so that a reader or another process sees either the old content or the new
// one, never a part, and a process killed meanwhile leaves one of the two. Nothing is flushed to
// the host's disk: only a power loss could lose what the kernel holds, and the simulated machine
// has none (a flush would make every boot and registry change wait on a busy host disk).
// False when any step fails (the old file stays).
bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The whole content of a file; nullopt when it cannot be read.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path);

// An advisory lock on a lock file shared by every process of the machine (flock), held for
// the object's lifetime. Threads of one process must serialise among themselves first: the
// lock belongs to the open file, which each FileLock opens anew.
class FileLock {
public:
    FileLock(const std::filesystem::path& lockFile, bool exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace sim
