#pragma once
// The files this process has open, by host identity, with the access and sharing each handle
// asked for: opening, deleting, moving and copying check against them (share modes), and a
// file opened for deletion on close goes when its last handle does.
#include <windows.h>

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace win32::files {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const FileId& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

class OpenFiles {
public:
    static OpenFiles& instance();

    // Guards every check-then-act on files of this process (open, delete, move, copy).
    std::mutex& mutex() { return mutex_; }

    // Whether a new handle with `access` and `share` may join those open on the file (mutex held).
    bool compatible(const FileId& id, DWORD access, DWORD share) const;
    // Registers a handle (mutex held); returns its ticket for remove().
    uint64_t add(const FileId& id, DWORD access, DWORD share);
    // Removes a handle; when it was the file's last and the file is marked for deletion, the
    // host file `path` is deleted (takes the mutex).
    void remove(const FileId& id, uint64_t ticket, const std::filesystem::path& path, bool deleteOnClose);

private:
    struct Handle {
        uint64_t ticket;
        DWORD access;
        DWORD share;
    };
    struct File {
        std::vector<Handle> handles;
        bool deletePending = false;
    };

    std::mutex mutex_;
    std::map<FileId, File> files_;
    uint64_t nextTicket_ = 1;
};

// Reading and writing rights of an access mask, generic rights included.
bool wantsRead(DWORD access);
bool wantsWrite(DWORD access);

} // namespace win32::files
