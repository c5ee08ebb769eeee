#include "sim/SessionSecret.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

bool readExactly(const std::filesystem::path& path, uint8_t* bytes, size_t size)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, bytes + done, size - done);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    ::close(descriptor);
    return done == size;
}

bool writeNew(const std::filesystem::path& path, const uint8_t* bytes, size_t size)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, bytes, size) == static_cast<ssize_t>(size);
    ::close(descriptor);
    return written;
}

} // namespace

SessionSecret::SessionSecret(Machine& machine)
{
    const std::filesystem::path folder = machine.root() / "session";
    const std::filesystem::path path = folder / "memory-protection.key";
    if (readExactly(path, bytes_.data(), kSize))
        return;

    // Two processes may start at once: each writes a candidate beside the secret and links it
    // into place; the link fails for all but the first, and everyone reads the one that won.
    std::error_code ignored; // a folder that cannot be made fails the write below
    std::filesystem::create_directories(folder, ignored);
    Bytes candidate{};
    if (getrandom(candidate.data(), kSize, 0) != static_cast<ssize_t>(kSize))
        throw std::runtime_error("no random bytes for the machine's session secret");
    const std::filesystem::path temporary = folder / ("memory-protection.key." + std::to_string(getpid()));
    if (!writeNew(temporary, candidate.data(), kSize))
        throw std::runtime_error("cannot write the machine's session secret in " + folder.string());
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    std::filesystem::remove(temporary, ignored);
    if (!linked && linkError != EEXIST)
        throw std::runtime_error("cannot store the machine's session secret in " + folder.string());
    if (!readExactly(path, bytes_.data(), kSize))
        throw std::runtime_error("the machine's session secret in " + folder.string() + " is damaged");
}

} // namespace sim
