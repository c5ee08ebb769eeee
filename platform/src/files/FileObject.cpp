#include "FileObject.h"

#include "Paths.h"

#include <sim/Disk.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace win32::files {
namespace {

timespec hostTime(const FILETIME& time)
{
    const uint64_t value = (uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) - 116444736000000000ull;
    return timespec{static_cast<time_t>(value / 10000000), static_cast<long>(value % 10000000) * 100};
}

void complete(OVERLAPPED* overlapped, DWORD done)
{
    if (!overlapped)
        return;
    overlapped->Internal = 0;
    overlapped->InternalHigh = done;
    if (overlapped->hEvent)
        SetEvent(overlapped->hEvent);
}

off_t overlappedOffset(const OVERLAPPED& overlapped)
{
    return static_cast<off_t>((uint64_t{overlapped.OffsetHigh} << 32) | overlapped.Offset);
}

} // namespace

FileObject::FileObject(int fd, FileId id, uint64_t ticket, DWORD access, DWORD flags, std::filesystem::path host,
                       bool directory)
    : fd_(fd), id_(id), ticket_(ticket), access_(access), flags_(flags), host_(std::move(host)), directory_(directory)
{
}

FileObject::~FileObject()
{
    if (modified_) {
        // File times follow the machine's clock, not the host's.
        const timespec now = hostTime(machineFileTime());
        const timespec times[2] = {now, now};
        ::futimens(fd_, times);
    }
    ::close(fd_);
    OpenFiles::instance().remove(id_, ticket_, host_, flags_ & FILE_FLAG_DELETE_ON_CLOSE);
}

DWORD FileObject::read(void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped)
{
    done = 0;
    if (directory_ || !wantsRead(access_))
        return ERROR_ACCESS_DENIED;
    off_t offset = overlapped ? overlappedOffset(*overlapped) : -1;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < size) {
        const ssize_t got = overlapped ? ::pread(fd_, bytes + done, size - done, offset + done)
                                       : ::read(fd_, bytes + done, size - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errorFromErrno(errno);
        }
        if (got == 0)
            break;
        done += static_cast<DWORD>(got);
    }
    if (overlapped) {
        ::lseek(fd_, offset + done, SEEK_SET); // a synchronous handle's position follows, as on Windows
        complete(overlapped, done);
    }
    return ERROR_SUCCESS;
}

DWORD FileObject::write(const void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped)
{
    done = 0;
    if (directory_ || !wantsWrite(access_))
        return ERROR_ACCESS_DENIED;
    off_t offset = -1;
    if (overlapped) {
        // An offset of 0xFFFFFFFF:0xFFFFFFFF writes at the end of the file.
        offset = overlapped->Offset == 0xFFFFFFFF && overlapped->OffsetHigh == 0xFFFFFFFF ? ::lseek(fd_, 0, SEEK_END)
                                                                                            : overlappedOffset(*overlapped);
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // A full disk takes what still fits and fails the rest, as Windows does.
    const auto fits = static_cast<DWORD>(sim::Machine::current().component<sim::Disk>().admitWrite(size));
    while (done < fits) {
        const ssize_t put = overlapped ? ::pwrite(fd_, bytes + done, fits - done, offset + done)
                                       : ::write(fd_, bytes + done, fits - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errorFromErrno(errno);
        }
        done += static_cast<DWORD>(put);
    }
    modified_ = modified_ || done > 0;
    if (fits < size)
        return ERROR_DISK_FULL;
    if (overlapped) {
        ::lseek(fd_, offset + done, SEEK_SET);
        complete(overlapped, done);
    }
    return ERROR_SUCCESS;
}

DWORD FileObject::flush()
{
    // Every write has reached the host's file already, where the machine's other processes see
    // it and a crash of any of them cannot lose it; only a power loss could, and the simulated
    // machine has none. A host fsync would only make the program wait on the host's disk.
    return wantsWrite(access_) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

} // namespace win32::files
