#pragma once
// Where tests keep their temporary folders: machine roots, second processes' reports, browser
// profiles.
#include <filesystem>
#include <string>

namespace test {

// TMPDIR when it is set; else the host's memory file system (/dev/shm) when it has one with room
// to spare, since a machine's boot writes and replaces hundreds of files and a disk file system
// makes a file replaced by a rename wait for its data to reach the disk (ext4 does by default),
// so that a busy host disk held every test; else the system's temporary folder.
std::filesystem::path scratchFolder();

// A new folder of its own below scratchFolder(), named `prefix` and a unique suffix.
std::filesystem::path makeScratchFolder(const std::string& prefix);

} // namespace test
