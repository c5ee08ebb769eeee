// Named mutexes shared by the processes of the machine's session (see Mutex.h).
#include "Mutex.h"

#include <sim/Machine.h>
#include <sim/Text.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace win32::kernel {
namespace {

thread_local bool t_blockedBySession = false;

// The lock file of a name: names hold characters no file name may, so the file is named by a
// hash of the name's UTF-8 form (64-bit FNV-1a, the same in every process).
std::filesystem::path lockFileOf(const std::wstring& sessionName)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : sim::toUtf8(sessionName)) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(hash));
    return sim::Machine::current().root() / "session" / "mutexes" / name;
}

} // namespace

MutexObject::MutexObject(const std::wstring& sessionName)
{
    const std::filesystem::path file = lockFileOf(sessionName);
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    sessionLock_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

MutexObject::~MutexObject()
{
    if (sessionLock_ >= 0)
        ::close(sessionLock_); // drops the session's lock with it
}

bool MutexObject::sessionFree() const
{
    if (sessionLock_ < 0 || holdsSession_)
        return true;
    holdsSession_ = flock(sessionLock_, LOCK_EX | LOCK_NB) == 0;
    if (!holdsSession_)
        t_blockedBySession = true;
    return holdsSession_;
}

void MutexObject::leaveSession()
{
    if (holdsSession_) {
        flock(sessionLock_, LOCK_UN);
        holdsSession_ = false;
    }
}

bool takeBlockedBySession()
{
    const bool blocked = t_blockedBySession;
    t_blockedBySession = false;
    return blocked;
}

} // namespace win32::kernel
