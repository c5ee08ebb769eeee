/*
 * Opens a regular host file read-only from its Windows path, then reads exact byte ranges of it
 * with pread, bounded by the size seen at open.
 */
#include "RangeFile.h"

#include <sim/Disk.h>
#include <sim/Machine.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::files {

RangeFile::RangeFile(std::wstring_view windowsPath)
{
    const auto host = sim::Machine::current().component<sim::Disk>().hostPath(windowsPath);
    if (!host)
        return;
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO; the S_ISREG check then
    // refuses it.
    const int descriptor = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return;
    struct stat info{};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(descriptor);
        return;
    }
    descriptor_ = descriptor;
    size_ = static_cast<uint64_t>(info.st_size);
}

RangeFile::~RangeFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool RangeFile::read(uint64_t offset, uint8_t* into, size_t count) const
{
    // The bound is written as count > size_ - offset so that offset + count cannot overflow.
    if (descriptor_ < 0 || offset > size_ || count > size_ - offset)
        return false;
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(descriptor_, into + done, count - done, static_cast<off_t>(offset + done));
        // A read interrupted by a signal is retried; short reads loop until count bytes arrive.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // an error, or the file was cut short since it was opened
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace win32::files
