#pragma once
// Host-disk helpers of the machine's parts that keep state on disk.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace sim {

// How a replaced file reaches the disk. Flushed: before the rename, so that a crash too leaves
// the old content or the new one. WrittenBack: left to the host's write-back, as Windows itself
// writes registry changes lazily; for content a crash may lose a moment of, or that is written
// again whenever it is found to differ (each flush can hold a busy disk for a long time).
enum class Durability { Flushed, WrittenBack };

// Replaces a file's content as a whole: the bytes go to a temporary file beside it and are
// renamed over it, so that a reader or another process sees either the old content or the new
// one, never a part. False when any step fails (the old file stays).
bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         Durability durability = Durability::Flushed);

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
