// Deleting, moving and copying files, folders and attributes.
#include "OpenFiles.h"
#include "kernel/LastError.h"
#include "Paths.h"
#include "security/FileSecurity.h"
#include "security/SecurityDescriptor.h"

#include <sim/Text.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

using namespace win32::files;

using win32::kernel::failed;

namespace {

// What Windows needs to delete or replace a file: DELETE access, sharing everything.
constexpr DWORD kDeleteAccess = DELETE;
// Sharing all three ways means only the access asked is tested against the handles already open,
// never a sharing mode this code itself would refuse.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Folders report only FILE_ATTRIBUTE_DIRECTORY; every other kind of entry reports
// FILE_ATTRIBUTE_ARCHIVE, and READONLY is added when isReadOnly says so.
DWORD attributesOf(const struct stat& info)
{
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (isReadOnly(info))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// The device and inode pair names the file itself rather than a path, so two spellings or two hard
// links of one file give equal ids.
FileId idOf(const struct stat& info)
{
    return FileId{info.st_dev, info.st_ino};
}

// Copies in 64 KiB chunks until read returns 0; on a read or write error it returns false with
// errno still set from the failing call, which the caller saves right away.
bool copyContent(int from, int to)
{
    std::vector<uint8_t> chunk(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // Inner loop because write may take only part of the chunk; it resumes at the first byte
        // not yet written.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, chunk.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            done += put;
        }
    }
}

} // namespace

BOOL WINAPI DeleteFileW(LPCWSTR fileName)
{
    DWORD error = ERROR_SUCCESS;
    const auto target = resolve(fileName, error);
    if (!target)
        return failed(error);
    OpenFiles& files = OpenFiles::instance();
    // The OpenFiles mutex is held from the sharing check through the unlink, so the check and the
    // removal form one step for anyone else taking that mutex.
    std::lock_guard guard(files.mutex());
    struct stat info{};
    // lstat, not stat: a symbolic link is judged, and then removed, as itself rather than as the
    // file it points to.
    if (::lstat(target->host.c_str(), &info) != 0)
        return failed(missingError(*target));
    if (S_ISDIR(info.st_mode) || isReadOnly(info))
        return failed(ERROR_ACCESS_DENIED);
    // Opens of the file that did not share delete make the delete a sharing violation.
    if (!files.compatible(idOf(info), kDeleteAccess, kShareAll))
        return failed(ERROR_SHARING_VIOLATION);
    if (::unlink(target->host.c_str()) != 0)
        return failed(errorFromErrno(errno));
    win32::security::removedObject(target->path);
    return TRUE;
}

BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR targetName, DWORD flags)
{
    // Moves wait for no reboot here: the machine has no boot-time rename list.
    if (!targetName || (flags & MOVEFILE_DELAY_UNTIL_REBOOT))
        return failed(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    const auto source = resolve(existing, error);
    if (!source)
        return failed(error);
    const auto target = resolve(targetName, error);
    if (!target)
        return failed(error);

    OpenFiles& files = OpenFiles::instance();
    std::lock_guard guard(files.mutex());
    struct stat from{};
    if (::lstat(source->host.c_str(), &from) != 0)
        return failed(missingError(*source));
    // The source is checked for sharing before the target is even looked at, so a busy source
    // fails the move whatever the target is.
    if (!files.compatible(idOf(from), kDeleteAccess, kShareAll))
        return failed(ERROR_SHARING_VIOLATION);
    struct stat to{};
    const bool targetExists = ::lstat(target->host.c_str(), &to) == 0;
    // Equal ids mean both names reach one file, e.g. "C:\Dir\A.txt" moved to "C:\Dir\a.TXT"; a
    // plain rename would then be replacing the file with itself.
    const bool sameFile = targetExists && idOf(to).device == from.st_dev && idOf(to).inode == from.st_ino;
    std::filesystem::path destination = target->host;
    if (sameFile) {
        // Another spelling of the same name: the file takes the new spelling.
        destination = target->host.parent_path() / sim::toUtf8(target->path.substr(target->path.rfind(L'\\') + 1));
        if (::rename(source->host.c_str(), destination.c_str()) != 0)
            return failed(errorFromErrno(errno));
        return TRUE;
    }
    if (targetExists) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING))
            return failed(ERROR_ALREADY_EXISTS);
        // A folder is never replaced, nor does a folder replace a file, and a read-only target
        // stays.
        if (S_ISDIR(to.st_mode) || S_ISDIR(from.st_mode) || isReadOnly(to))
            return failed(ERROR_ACCESS_DENIED);
        if (!files.compatible(idOf(to), kDeleteAccess, kShareAll))
            return failed(ERROR_SHARING_VIOLATION);
        // One rename replaces the old file: a reader sees the old content or the new, never none.
        if (::rename(source->host.c_str(), destination.c_str()) != 0)
            return failed(errorFromErrno(errno));
    } else {
        // No replacing by accident when another process creates the target meanwhile.
        if (::renameat2(AT_FDCWD, source->host.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0)
            return failed(errno == EEXIST ? ERROR_ALREADY_EXISTS : hostError(*target, errno, ERROR_PATH_NOT_FOUND));
    }
    // MOVEFILE_WRITE_THROUGH asks for no more: the rename is done when it returns, and only a power
    // loss, which the simulated machine never has, could undo it (see FileObject::flush).
    return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR existing, LPCWSTR target)
{
    // Flags of 0: an existing target fails with ERROR_ALREADY_EXISTS.
    return MoveFileExW(existing, target, 0);
}

BOOL WINAPI CopyFileW(LPCWSTR existing, LPCWSTR targetName, BOOL failIfExists)
{
    DWORD error = ERROR_SUCCESS;
    const auto source = resolve(existing, error);
    if (!source)
        return failed(error);
    const auto target = resolve(targetName, error);
    if (!target)
        return failed(error);

    OpenFiles& files = OpenFiles::instance();
    std::lock_guard guard(files.mutex());
    struct stat from{};
    // stat follows symbolic links, so a link is copied as the content it points to.
    if (::stat(source->host.c_str(), &from) != 0)
        return failed(missingError(*source));
    // A folder, or a FIFO or device that a read would wait on, is no file to copy.
    if (!S_ISREG(from.st_mode))
        return failed(ERROR_ACCESS_DENIED);
    // Tested as a read that lets others read and delete but not write, so a source open for
    // writing by another handle is refused.
    if (!files.compatible(idOf(from), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE))
        return failed(ERROR_SHARING_VIOLATION);
    struct stat to{};
    // Only the case of an existing target runs these checks; a missing target goes on to be
    // created.
    if (::stat(target->host.c_str(), &to) == 0) {
        if (failIfExists)
            return failed(ERROR_FILE_EXISTS);
        if (S_ISDIR(to.st_mode) || isReadOnly(to))
            return failed(ERROR_ACCESS_DENIED);
        // Tested as an open for writing and deleting that shares nothing, so any other handle open
        // on the target refuses the copy.
        if (!files.compatible(idOf(to), GENERIC_WRITE | DELETE, 0))
            return failed(ERROR_SHARING_VIOLATION);
    } else if (missingError(*target) == ERROR_PATH_NOT_FOUND) {
        return failed(ERROR_PATH_NOT_FOUND);
    }

    // The copy is made beside the target and renamed over it, so the target is never half-written.
    std::filesystem::path temporary = target->host;
    // Each process gets its own temporary name, e.g. "report.txt.copy-4242", so two processes
    // copying to one target do not write into the same temporary file.
    temporary += ".copy-" + std::to_string(::getpid());
    // O_NONBLOCK cannot stall on a regular file; the S_ISREG check above already refused anything
    // else.
    const int in = ::open(source->host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return failed(errorFromErrno(errno));
    // The copy takes the source's permission bits, so a read-only source gives a read-only copy.
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, from.st_mode & 0777);
    if (out < 0) {
        const int openError = errno;
        ::close(in);
        return failed(errorFromErrno(openError));
    }
    const bool copied = copyContent(in, out);
    // Saved at once: futimens and close below may overwrite errno.
    const int copyError = errno;
    // Windows keeps the source's last-write time on the copy.
    const timespec times[2] = {from.st_atim, from.st_mtim};
    ::futimens(out, times);
    ::close(in);
    const bool closed = ::close(out) == 0;
    if (!copied || !closed || ::rename(temporary.c_str(), target->host.c_str()) != 0) {
        // When the copy succeeded, errno comes from the failed close or rename; otherwise it is
        // the copy's own saved error.
        const int finalError = copied ? errno : copyError;
        ::unlink(temporary.c_str());
        return failed(errorFromErrno(finalError));
    }
    return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security)
{
    DWORD error = ERROR_SUCCESS;
    const auto target = resolve(path, error);
    if (!target)
        return failed(error);
    struct stat info{};
    // Any existing entry, folder, file or even a dangling link, makes the call fail.
    if (::lstat(target->host.c_str(), &info) == 0)
        return failed(ERROR_ALREADY_EXISTS);
    // A descriptor made from its text says only whether every local user may write below the
    // folder; one in Windows' layout is kept with the folder.
    const bool shared = security != nullptr && win32::security::lettingUsersWrite(security->lpSecurityDescriptor);
    // 0777 lets every local user create entries below; 0755 leaves writing to the owner.
    const mode_t mode = shared ? 0777 : 0755;
    if (::mkdir(target->host.c_str(), mode) != 0)
        return failed(hostError(*target, errno, ERROR_PATH_NOT_FOUND));
    // Past the process's file-creation mask, which would take that access away again.
    if (shared && ::chmod(target->host.c_str(), mode) != 0)
        return failed(hostError(*target, errno, ERROR_PATH_NOT_FOUND));
    // Only a non-shared folder has its descriptor recorded; a shared one is described by its mode
    // bits alone.
    if (!shared)
        win32::security::madeObject(target->path, true, security);
    return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR path)
{
    DWORD error = ERROR_SUCCESS;
    const auto target = resolve(path, error);
    if (!target)
        return failed(error);
    struct stat info{};
    if (::lstat(target->host.c_str(), &info) != 0)
        return failed(missingError(*target));
    if (!S_ISDIR(info.st_mode))
        return failed(ERROR_DIRECTORY);
    // Paths of three characters or fewer, such as "C:\", are drive roots and are never removed.
    if (target->path.size() <= 3)
        return failed(ERROR_ACCESS_DENIED); // a drive's root
    if (::rmdir(target->host.c_str()) != 0)
        return failed(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : errorFromErrno(errno));
    win32::security::removedObject(target->path);
    return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR fileName)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The last error is whatever GetFileAttributesExW set.
    if (!GetFileAttributesExW(fileName, GetFileExInfoStandard, &data))
        return INVALID_FILE_ATTRIBUTES;
    return data.dwFileAttributes;
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information)
{
    if (level != GetFileExInfoStandard || !information)
        return failed(ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    const auto target = resolve(fileName, error);
    if (!target)
        return failed(error);
    struct stat info{};
    if (::stat(target->host.c_str(), &info) != 0)
        return failed(missingError(*target));
    // A trailing slash on a file, e.g. "C:\notes.txt\", is an invalid name; on a folder it is
    // accepted.
    if (target->trailingSlash && !S_ISDIR(info.st_mode))
        return failed(ERROR_INVALID_NAME);
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    data->dwFileAttributes = attributesOf(info);
    data->ftCreationTime = fileTimeFromHost(info.st_mtim); // no creation time on the machine's clock
    data->ftLastAccessTime = fileTimeFromHost(info.st_atim);
    data->ftLastWriteTime = fileTimeFromHost(info.st_mtim);
    // Folders report size 0. A 5 GiB file (0x140000000 bytes) gives nFileSizeHigh 1 and
    // nFileSizeLow 0x40000000.
    const uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

BOOL WINAPI SetFileAttributesW(LPCWSTR fileName, DWORD attributes)
{
    DWORD error = ERROR_SUCCESS;
    const auto target = resolve(fileName, error);
    if (!target)
        return failed(error);
    struct stat info{};
    if (::stat(target->host.c_str(), &info) != 0)
        return failed(missingError(*target));
    // Folders report success without any change, whatever attributes were asked.
    if (S_ISDIR(info.st_mode))
        return TRUE;
    // Setting READONLY clears every write bit (0755 becomes 0555); clearing it adds back only the
    // owner's write bit (0444 becomes 0644).
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (info.st_mode & 0555) : (info.st_mode | S_IWUSR);
    if (::chmod(target->host.c_str(), mode & 07777) != 0)
        return failed(errorFromErrno(errno));
    return TRUE;
}
