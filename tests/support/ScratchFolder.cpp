#include "support/ScratchFolder.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace test {

std::filesystem::path scratchFolder()
{
    static const std::filesystem::path folder = [] {
        const char* chosen = std::getenv("TMPDIR");
        const std::filesystem::path memory = "/dev/shm";
        // A container's memory file system may be a few megabytes: too small for browser profiles.
        constexpr uint64_t kRoomNeeded = 512ull << 20;
        struct statvfs room{};
        if ((!chosen || !*chosen) && ::access(memory.c_str(), W_OK | X_OK) == 0 &&
            ::statvfs(memory.c_str(), &room) == 0 && uint64_t{room.f_bavail} * room.f_frsize >= kRoomNeeded)
            return memory;
        return std::filesystem::temp_directory_path();
    }();
    return folder;
}

std::filesystem::path makeScratchFolder(const std::string& prefix)
{
    std::string pattern = (scratchFolder() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder in " + scratchFolder().string());
    return pattern;
}

} // namespace test
