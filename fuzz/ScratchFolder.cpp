#include "ScratchFolder.h"

#include <unistd.h>

#include <string>
#include <system_error>

namespace fuzz {
namespace {

struct Folder {
    Folder()
        : path(std::filesystem::temp_directory_path() / ("monovue-fuzz-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

} // namespace

const std::filesystem::path& scratchFolder()
{
    static const Folder folder;
    return folder.path;
}

} // namespace fuzz
