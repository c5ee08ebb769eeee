/*
 * Tracks, per host file identity, the handles this process holds and the access and share mode
 * each asked for. A caller holding mutex() asks compatible() before opening, then calls add() and
 * keeps the ticket it returns. remove() takes the mutex itself and drops that ticket, and when the
 * last handle goes it unlinks the host path if any handle asked for deletion on close.
 */
#include "OpenFiles.h"

#include <unistd.h>

namespace win32::files {

bool wantsRead(DWORD access)
{
    return access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE | GENERIC_EXECUTE);
}

bool wantsWrite(DWORD access)
{
    return access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
}

namespace {

bool wantsDelete(DWORD access)
{
    return access & (DELETE | GENERIC_ALL);
}

// Whether one handle's access is allowed by the other's sharing.
bool allowedBy(DWORD access, DWORD share)
{
    // Each right the access mask asks for needs the matching share flag: GENERIC_READ against a
    // share of FILE_SHARE_WRITE alone fails.
    return (!wantsRead(access) || (share & FILE_SHARE_READ)) && (!wantsWrite(access) || (share & FILE_SHARE_WRITE)) &&
           (!wantsDelete(access) || (share & FILE_SHARE_DELETE));
}

} // namespace

OpenFiles& OpenFiles::instance()
{
    static OpenFiles* files = new OpenFiles; // handles may be closed by static destructors
    return *files;
}

bool OpenFiles::compatible(const FileId& id, DWORD access, DWORD share) const
{
    if (!wantsRead(access) && !wantsWrite(access) && !wantsDelete(access))
        return true;
    const auto found = files_.find(id);
    if (found == files_.end())
        return true;
    for (const Handle& handle : found->second.handles) {
        // A handle without data access (attributes only) takes part in no sharing.
        if (!wantsRead(handle.access) && !wantsWrite(handle.access) && !wantsDelete(handle.access))
            continue;
        // The check runs both ways: the new access against each old handle's sharing, and each old
        // access against the new sharing.
        if (!allowedBy(access, handle.share) || !allowedBy(handle.access, share))
            return false;
    }
    return true;
}

uint64_t OpenFiles::add(const FileId& id, DWORD access, DWORD share)
{
    const uint64_t ticket = nextTicket_++;
    // operator[] creates the file's entry with its first handle; remove() erases the entry with
    // the last.
    files_[id].handles.push_back(Handle{ticket, access, share});
    return ticket;
}

void OpenFiles::remove(const FileId& id, uint64_t ticket, const std::filesystem::path& path, bool deleteOnClose)
{
    std::lock_guard guard(mutex_);
    const auto found = files_.find(id);
    if (found == files_.end())
        return;
    File& file = found->second;
    std::erase_if(file.handles, [&](const Handle& handle) { return handle.ticket == ticket; });
    // Once any handle asks for deletion on close, the mark stays until the file leaves the table.
    file.deletePending = file.deletePending || deleteOnClose;
    if (file.handles.empty()) {
        if (file.deletePending)
            ::unlink(path.c_str());
        files_.erase(found);
    }
}

} // namespace win32::files
