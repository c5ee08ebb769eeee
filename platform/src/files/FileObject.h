#pragma once
// An open file (or, with FILE_FLAG_BACKUP_SEMANTICS, folder) of the machine's disk.
#include "OpenFiles.h"
#include "Stream.h"

#include <filesystem>

namespace win32::files {

class FileObject : public Stream {
public:
    // Takes over the host descriptor and the OpenFiles ticket.
    FileObject(int fd, FileId id, uint64_t ticket, DWORD access, DWORD flags, std::filesystem::path host, bool directory);
    ~FileObject() override;
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    DWORD read(void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) override;
    DWORD write(const void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) override;
    DWORD flush() override;
    DWORD fileType() const override { return FILE_TYPE_DISK; }

    int fd() const noexcept { return fd_; }
    bool canWrite() const noexcept { return wantsWrite(access_); }
    bool isDirectory() const noexcept { return directory_; }
    // Marks the file as changed, so that closing stamps it with the machine's time.
    void touch() noexcept { modified_ = true; }

private:
    int fd_;
    FileId id_;
    uint64_t ticket_;
    DWORD access_;
    DWORD flags_;
    std::filesystem::path host_;
    bool directory_;
    bool modified_ = false;
};

} // namespace win32::files
