/*
 * Hands out window handles from a counter kept as four little-endian bytes at the start of a
 * shared file. Each call opens the file, holds an exclusive flock while it reads the stored value
 * and writes the next one, then closes it, so two processes cannot read the same value.
 */
#include "WindowHandleCounter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace sim {
namespace {

// Handles stay below 2^31 and are even, as Windows' are.
constexpr uint32_t kLast = 0x7FFFFFF0;

// Opens the file, creating it with mode 0600 if needed, and blocks until it holds the exclusive
// lock, which lasts until the destructor closes the descriptor.
struct LockedFile {
    int fd;
    explicit LockedFile(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            throw std::runtime_error("window handle counter " + path.string() + ": " + std::strerror(errno));
    }
    ~LockedFile()
    {
        if (fd >= 0)
            ::close(fd); // closing releases the lock
    }
};

} // namespace

uint32_t WindowHandleCounter::next()
{
    LockedFile file(file_);
    uint8_t bytes[4] = {};
    uint32_t value = kFirst;
    if (::pread(file.fd, bytes, sizeof bytes, 0) == sizeof bytes)
        value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    // A new or short file, or a stored value outside [kFirst, kLast) or odd, restarts at kFirst;
    // after 0x7FFFFFEE is handed out the stored 0x7FFFFFF0 equals kLast, so the next call returns
    // kFirst again.
    if (value < kFirst || value >= kLast || value % 2 != 0)
        value = kFirst;
    const uint32_t following = value + 2;
    const uint8_t out[4] = {static_cast<uint8_t>(following), static_cast<uint8_t>(following >> 8),
                            static_cast<uint8_t>(following >> 16), static_cast<uint8_t>(following >> 24)};
    if (::pwrite(file.fd, out, sizeof out, 0) != sizeof out)
        throw std::runtime_error("window handle counter " + file_.string() + ": " + std::strerror(errno));
    return value;
}

} // namespace sim
