// Opening files and the calls on an open file handle.
#include "FileObject.h"
#include "kernel/LastError.h"
#include "Paths.h"
#include "pipes/PipeEnds.h"
#include "security/FileSecurity.h"

#include <sim/Text.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace win32::files;
namespace kernel = win32::kernel;

using win32::kernel::failed;

namespace {

// The failure path of the handle-returning calls; the BOOL calls use kernel::failed instead.
HANDLE fail(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// Empty when the handle names no FileObject, so calls that need a file descriptor refuse pipe ends
// and other streams as invalid handles.
std::shared_ptr<FileObject> fileFor(HANDLE handle)
{
    return kernel::objectAs<FileObject>(handle);
}

HANDLE openFile(LPCWSTR fileName, DWORD access, DWORD share, DWORD disposition, DWORD flagsAndAttributes,
                const SECURITY_ATTRIBUTES* security)
{
    // Pipe names go to the pipe layer before any path check, and a client end can only open an
    // existing pipe. The error openClient reports is set as the last error even on success, which
    // clears it.
    if (const std::wstring pipe = fileName ? win32::pipes::pipeNameOf(fileName) : std::wstring(); !pipe.empty()) {
        if (disposition != OPEN_EXISTING)
            return fail(ERROR_INVALID_PARAMETER);
        DWORD error = ERROR_SUCCESS;
        const HANDLE client = win32::pipes::openClient(pipe, access, flagsAndAttributes, error);
        SetLastError(error);
        return client;
    }
    // Dispositions outside CREATE_NEW through TRUNCATE_EXISTING are refused, as is
    // TRUNCATE_EXISTING without write access.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !wantsWrite(access)))
        return fail(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    const auto target = resolve(fileName, error);
    if (!target)
        return fail(error);

    OpenFiles& files = OpenFiles::instance();
    // The open-files lock is held from the stat to the registration of the new open. Two opens in
    // this process therefore cannot both pass the sharing check before either is recorded.
    std::lock_guard guard(files.mutex());
    struct stat info{};
    const bool exists = ::stat(target->host.c_str(), &info) == 0;
    // A directory opens only with FILE_FLAG_BACKUP_SEMANTICS and a disposition that neither
    // truncates nor insists on creating. It is then opened read-only whatever access was asked,
    // and the last error is cleared even for OPEN_ALWAYS.
    if (exists && S_ISDIR(info.st_mode)) {
        if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_ALWAYS ||
            disposition == TRUNCATE_EXISTING)
            return fail(ERROR_ACCESS_DENIED);
        if (disposition == CREATE_NEW)
            return fail(ERROR_FILE_EXISTS);
        const FileId id{info.st_dev, info.st_ino};
        if (!files.compatible(id, access, share))
            return fail(ERROR_SHARING_VIOLATION);
        const int fd = ::open(target->host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return fail(errorFromErrno(errno));
        const uint64_t ticket = files.add(id, access, share);
        SetLastError(ERROR_SUCCESS);
        return kernel::addHandle(
            std::make_shared<FileObject>(fd, id, ticket, access, flagsAndAttributes, target->host, true));
    }
    // A FIFO, socket or device where a file should be is no file of this machine: open() or the
    // first read of a FIFO would wait for a writer that never comes. Refused as Windows refuses
    // a folder.
    if (exists && !S_ISREG(info.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    // A trailing slash names a directory. On an existing file it gives ERROR_INVALID_NAME; on a
    // missing one, missingError decides, given ERROR_PATH_NOT_FOUND.
    if (target->trailingSlash)
        return fail(exists ? ERROR_INVALID_NAME : missingError(*target, ERROR_PATH_NOT_FOUND));
    if (exists && disposition == CREATE_NEW)
        return fail(ERROR_FILE_EXISTS);
    if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING))
        return fail(missingError(*target));

    // Only an existing file is truncated; a newly created one is empty anyway.
    const bool truncate = exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (exists) {
        if (!files.compatible(FileId{info.st_dev, info.st_ino}, access, share))
            return fail(ERROR_SHARING_VIOLATION);
        // A read-only file refuses write access, truncation, DELETE and delete-on-close alike with
        // ERROR_ACCESS_DENIED.
        if (isReadOnly(info) && (wantsWrite(access) || truncate || (access & DELETE) ||
                                 (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE)))
            return fail(ERROR_ACCESS_DENIED);
    }

    // Without waiting, should another process put a FIFO in the file's place since the look above.
    int flags = O_CLOEXEC | O_NONBLOCK;
    // Read and write give O_RDWR, and write alone gives O_WRONLY. Anything else, zero access
    // included, opens O_RDONLY.
    if (wantsRead(access) && wantsWrite(access))
        flags |= O_RDWR;
    else if (wantsWrite(access))
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // Append mode is set only when FILE_APPEND_DATA comes without any full write right.
    // FILE_APPEND_DATA alone makes every write land at the end, while FILE_APPEND_DATA with
    // GENERIC_WRITE opens without O_APPEND.
    if ((access & FILE_APPEND_DATA) && !(access & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL)))
        flags |= O_APPEND;
    // O_EXCL makes the create fail, instead of opening the other file, should another process
    // create one at this path after the stat.
    if (!exists)
        flags |= O_CREAT | O_EXCL;
    // The mode matters only when the file is created; the read-only attribute makes it 0444.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
    if (!exists && !win32::security::acceptable(security))
        return fail(ERROR_INVALID_SECURITY_DESCR);
    const int fd = ::open(target->host.c_str(), flags, mode);
    if (fd < 0)
        return fail(hostError(*target, errno));
    struct stat opened{};
    // Checks what was actually opened, since the path may have changed since the stat. Once it is
    // known to be a regular file, O_NONBLOCK is cleared so that later reads and writes block as
    // usual.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail(ERROR_ACCESS_DENIED);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!exists)
        win32::security::madeObject(target->path, false, security);
    // Truncation comes after every check, so a refused open never empties the file. On failure the
    // descriptor is closed, and no sharing entry has been added yet.
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int truncateError = errno;
        ::close(fd);
        return fail(errorFromErrno(truncateError));
    }
    const FileId id{opened.st_dev, opened.st_ino};
    const uint64_t ticket = files.add(id, access, share);
    auto file = std::make_shared<FileObject>(fd, id, ticket, access, flagsAndAttributes, target->host, false);
    if (!exists || truncate)
        file->touch();
    // ERROR_ALREADY_EXISTS reports that CREATE_ALWAYS or OPEN_ALWAYS found the file; every other
    // success clears the last error.
    SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                          : ERROR_SUCCESS);
    return kernel::addHandle(std::move(file));
}

} // namespace

HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                          DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    return openFile(fileName, access, shareMode, creationDisposition, flagsAndAttributes, security);
}

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                          DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    // The narrow name is read as UTF-8; a null one is refused here, before conversion.
    if (!fileName)
        return fail(ERROR_INVALID_PARAMETER);
    const std::wstring wide = sim::fromUtf8(fileName);
    return openFile(wide.c_str(), access, shareMode, creationDisposition, flagsAndAttributes, security);
}

// Works on any Stream, pipe ends included. A null buffer is allowed only for a zero count, and the
// count done is stored even when the read fails.
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped)
{
    const auto stream = kernel::objectAs<Stream>(file);
    if (!stream)
        return failed(ERROR_INVALID_HANDLE);
    if (!buffer && toRead)
        return failed(ERROR_NOACCESS);
    DWORD done = 0;
    const DWORD error = stream->read(buffer, toRead, done, overlapped);
    if (read)
        *read = done;
    return error == ERROR_SUCCESS ? TRUE : failed(error);
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped)
{
    const auto stream = kernel::objectAs<Stream>(file);
    if (!stream)
        return failed(ERROR_INVALID_HANDLE);
    if (!buffer && toWrite)
        return failed(ERROR_NOACCESS);
    DWORD done = 0;
    const DWORD error = stream->write(buffer, toWrite, done, overlapped);
    if (written)
        *written = done;
    return error == ERROR_SUCCESS ? TRUE : failed(error);
}

BOOL WINAPI FlushFileBuffers(HANDLE file)
{
    const auto stream = kernel::objectAs<Stream>(file);
    if (!stream)
        return failed(ERROR_INVALID_HANDLE);
    const DWORD error = stream->flush();
    return error == ERROR_SUCCESS ? TRUE : failed(error);
}

DWORD WINAPI GetFileType(HANDLE file)
{
    const auto stream = kernel::objectAs<Stream>(file);
    if (!stream) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(NO_ERROR);
    return stream->fileType();
}

// Directories have no file pointer here and count as invalid handles. The target is base plus
// distance: at FILE_END with size 100 and distance -150 it is -50, refused with
// ERROR_NEGATIVE_SEEK and the pointer left where it was. A sum that overflows 64 bits gives
// ERROR_INVALID_PARAMETER.
BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method)
{
    const auto object = fileFor(file);
    if (!object || object->isDirectory())
        return failed(ERROR_INVALID_HANDLE);
    off_t base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(object->fd(), 0, SEEK_CUR);
        if (base < 0)
            return failed(errorFromErrno(errno));
    } else if (method == FILE_END) {
        struct stat info{};
        if (::fstat(object->fd(), &info) != 0)
            return failed(errorFromErrno(errno));
        base = info.st_size;
    } else if (method != FILE_BEGIN) {
        return failed(ERROR_INVALID_PARAMETER);
    }
    LONGLONG target = 0;
    if (__builtin_add_overflow(static_cast<LONGLONG>(base), distance.QuadPart, &target))
        return failed(ERROR_INVALID_PARAMETER);
    if (target < 0)
        return failed(ERROR_NEGATIVE_SEEK);
    if (::lseek(object->fd(), static_cast<off_t>(target), SEEK_SET) < 0)
        return failed(errorFromErrno(errno));
    if (newPosition)
        newPosition->QuadPart = target;
    return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method)
{
    LARGE_INTEGER move;
    // With distanceHigh, the two halves form one 64-bit distance with the low half taken unsigned:
    // distance -1 with high 0 moves 4294967295 bytes forward. Without it, the 32-bit distance is
    // sign-extended, so -1 moves back one byte.
    move.QuadPart = distanceHigh ? static_cast<LONGLONG>((uint64_t(uint32_t(*distanceHigh)) << 32) | uint32_t(distance))
                                 : static_cast<LONGLONG>(distance);
    LARGE_INTEGER position;
    if (!SetFilePointerEx(file, move, &position, method))
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = position.HighPart;
    else if (position.HighPart != 0)
        return INVALID_SET_FILE_POINTER; // Windows moves all the same but cannot report it
    SetLastError(NO_ERROR);              // a position whose low part is 0xFFFFFFFF is no failure
    return position.LowPart;
}

// Cuts or extends the file to the current file pointer; needs a handle opened for writing.
BOOL WINAPI SetEndOfFile(HANDLE file)
{
    const auto object = fileFor(file);
    if (!object || object->isDirectory())
        return failed(ERROR_INVALID_HANDLE);
    if (!object->canWrite())
        return failed(ERROR_ACCESS_DENIED);
    const off_t position = ::lseek(object->fd(), 0, SEEK_CUR);
    if (::ftruncate(object->fd(), position) != 0)
        return failed(errorFromErrno(errno));
    object->touch();
    return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER size)
{
    const auto object = fileFor(file);
    if (!object)
        return failed(ERROR_INVALID_HANDLE);
    struct stat info{};
    if (::fstat(object->fd(), &info) != 0)
        return failed(errorFromErrno(errno));
    // A directory handle reports size 0, whatever the host says.
    if (size)
        size->QuadPart = object->isDirectory() ? 0 : info.st_size;
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return INVALID_FILE_SIZE;
    // Without sizeHigh, only the low 32 bits of the size come back.
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size.HighPart);
    SetLastError(NO_ERROR); // a size whose low part is 0xFFFFFFFF is no failure
    return size.LowPart;
}

BOOL WINAPI GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    const auto object = fileFor(file);
    if (!object)
        return failed(ERROR_INVALID_HANDLE);
    struct stat info{};
    if (::fstat(object->fd(), &info) != 0)
        return failed(errorFromErrno(errno));
    // The host keeps no creation time on the machine's clock; the last write stands in for it.
    if (creation)
        *creation = fileTimeFromHost(info.st_mtim);
    if (lastAccess)
        *lastAccess = fileTimeFromHost(info.st_atim);
    if (lastWrite)
        *lastWrite = fileTimeFromHost(info.st_mtim);
    return TRUE;
}
