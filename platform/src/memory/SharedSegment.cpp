/*
 * Backs file-mapping sections with POSIX shared memory: a named section lives in an shm object
 * whose host name hashes the machine's root and the section name, and an anonymous one lives in a
 * memfd. Each object starts with a Header page of kDataOffset bytes that records the magic,
 * protection, size, name and the pids holding it, and the data follows it. Opening, creating and
 * releasing take the process mutex and then a machine-wide flock, so header updates and unlinking
 * never race between processes. A weak-pointer table gives each process one SharedSegment per host
 * name. The last live holder's release unlinks the object, and an atexit hook releases segments
 * still open at exit.
 */
#include "SharedSegment.h"

#include <sim/Machine.h>
#include <sim/Text.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace win32::memory {
namespace {

constexpr uint32_t kMagic = 0x4D53564D; // "MVSM"
constexpr size_t kMaxHolders = 256;
constexpr size_t kMaxNameBytes = 2048;

// The first page of a named segment. It never leaves the machine's own processes, which all
// run this code, so it is a plain host structure.
struct Header {
    uint32_t magic;
    uint32_t protect;
    uint64_t size;
    uint32_t holderCount;
    // Only the first holderCount entries count; pruneDeadHolders drops those whose pid is no
    // longer alive.
    int32_t holders[kMaxHolders]; // one entry per SharedSegment object of a live process
    uint32_t nameLength;
    char name[kMaxNameBytes]; // the section's name (UTF-8), to tell two names of one hash apart
};
// MappedHeader maps exactly kDataOffset bytes, so the header must fit there.
static_assert(sizeof(Header) <= SharedSegment::kDataOffset, "the header fits the first page");

// Guards this process's table of open segments; held across the machine-wide lock, never inside it.
std::recursive_mutex& processMutex()
{
    // Recursive because a segment's destructor takes this mutex and can run on a thread that
    // already holds it, for example when the shared_ptr locked in releaseAllAtExit is the last
    // owner.
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

// The segments this process holds, by host name, so that one process opens each name once.
std::unordered_map<std::string, std::weak_ptr<SharedSegment>>& openSegments()
{
    // Weak pointers keep the table from holding segments alive; an expired entry is overwritten by
    // the next open of that name.
    static auto* segments = new std::unordered_map<std::string, std::weak_ptr<SharedSegment>>;
    return *segments;
}

// 64-bit FNV-1a; it feeds only the host name, so a collision is caught by the header's stored
// name.
uint64_t fnv1a(std::string_view bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// "Local\" names are the session's own, as for every other named object.
std::string sectionName(const std::wstring& name)
{
    static const std::wstring kLocal = L"Local\\";
    // Stripping the prefix makes "Local\X" and "X" open one segment; a name shorter than the
    // prefix simply fails the compare.
    const bool local = name.compare(0, kLocal.size(), kLocal) == 0;
    return sim::toUtf8(local ? name.substr(kLocal.size()) : name);
}

std::string hostNameFor(const std::string& name)
{
    const std::string root = sim::Machine::current().root().string();
    char text[64];
    // One hash of the machine root and one of the name give each machine its own shm namespace;
    // the result is a slash plus fixed-width hex fields, well within the 64-byte buffer.
    std::snprintf(text, sizeof text, "/monovue.%016llx.%016llx", static_cast<unsigned long long>(fnv1a(root)),
                  static_cast<unsigned long long>(fnv1a(name)));
    return text;
}

bool isAlive(int32_t pid)
{
    // Signal 0 only tests for existence; EPERM means the process exists under another user, so it
    // still counts as alive.
    return kill(pid, 0) == 0 || errno == EPERM;
}

// Serialises creating, opening and releasing segments among all processes of the machine.
class MachineLock {
public:
    MachineLock()
    {
        const std::filesystem::path folder = sim::Machine::current().root() / "session";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        // The lock lives in the machine root's session folder; flock blocks until other processes
        // drop it, and closing the descriptor in the destructor releases it.
        descriptor_ = ::open((folder / "shared-memory.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor_ >= 0 && flock(descriptor_, LOCK_EX) != 0) {
            ::close(descriptor_);
            // On failure held() is false: open and openOrCreate then answer ERROR_ACCESS_DENIED,
            // and release skips the header update and unlink.
            descriptor_ = -1;
        }
    }
    ~MachineLock()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

// The header page of a segment, mapped for as long as this object lives.
class MappedHeader {
public:
    explicit MappedHeader(int descriptor)
    {
        // MAP_SHARED, so holder changes made here are seen by every other process mapping the
        // object.
        void* address = mmap(nullptr, SharedSegment::kDataOffset, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        header_ = address == MAP_FAILED ? nullptr : static_cast<Header*>(address);
    }
    ~MappedHeader()
    {
        if (header_)
            munmap(header_, SharedSegment::kDataOffset);
    }
    MappedHeader(const MappedHeader&) = delete;
    MappedHeader& operator=(const MappedHeader&) = delete;

    Header* operator->() const { return header_; }
    explicit operator bool() const { return header_ != nullptr; }

    // Forgets holders whose process has ended; answers how many are left.
    uint32_t pruneDeadHolders() const
    {
        uint32_t kept = 0;
        // Also bounded by kMaxHolders, since holderCount is read from memory other processes
        // write; live entries are compacted in place, keeping their order.
        for (uint32_t i = 0; i < header_->holderCount && i < kMaxHolders; ++i)
            if (isAlive(header_->holders[i]))
                header_->holders[kept++] = header_->holders[i];
        header_->holderCount = kept;
        return kept;
    }
    bool addHolder() const
    {
        // A full table makes openHeld fail with ERROR_INVALID_HANDLE.
        if (header_->holderCount >= kMaxHolders)
            return false;
        header_->holders[header_->holderCount++] = getpid();
        return true;
    }
    // Removes one entry of this process; answers how many holders are left.
    uint32_t removeHolder() const
    {
        const int32_t self = getpid();
        for (uint32_t i = 0; i < header_->holderCount; ++i)
            if (header_->holders[i] == self) {
                // Moves the last entry into the freed slot; only one of this pid's entries is
                // removed.
                header_->holders[i] = header_->holders[--header_->holderCount];
                break;
            }
        // Pruning after the removal stops dead processes' entries from keeping the object from
        // being unlinked.
        return pruneDeadHolders();
    }
    bool names(const std::string& name) const
    {
        // Checking the magic first keeps a header that was never filled from being compared as a
        // name.
        return header_->magic == kMagic && header_->nameLength == name.size() &&
               std::memcmp(header_->name, name.data(), name.size()) == 0;
    }

private:
    Header* header_;
};

} // namespace

SharedSegment::SharedSegment(std::string hostName, int descriptor, uint64_t size, DWORD protect)
    : hostName_(std::move(hostName)), descriptor_(descriptor), size_(size), protect_(protect)
{
    // Handles are not closed when a process simply ends; its segments are let go all the same.
    if (!hostName_.empty()) {
        // A function-local static, so the hook is registered once per process and only once a
        // named segment exists.
        static const bool exitHookInstalled = std::atexit(&SharedSegment::releaseAllAtExit) == 0;
        (void)exitHookInstalled;
    }
}

SharedSegment::~SharedSegment()
{
    std::lock_guard guard(processMutex());
    release();
    if (!hostName_.empty()) {
        auto found = openSegments().find(hostName_);
        // Erased only if expired, because another thread may already have stored a live segment
        // under the same host name.
        if (found != openSegments().end() && found->second.expired())
            openSegments().erase(found);
    }
}

void SharedSegment::release()
{
    // release can run twice, from the exit hook and then the destructor; the flag makes the second
    // call a no-op. Anonymous segments only close their descriptor.
    if (released_)
        return;
    released_ = true;
    if (!hostName_.empty()) {
        MachineLock machineLock;
        MappedHeader header(descriptor_);
        // Unlinks only when no live holder remains; mappings already made still work after
        // shm_unlink.
        if (machineLock.held() && header && header->magic == kMagic && header.removeHolder() == 0)
            shm_unlink(hostName_.c_str());
    }
    ::close(descriptor_);
}

void SharedSegment::releaseAllAtExit()
{
    std::lock_guard guard(processMutex());
    for (auto& [name, weak] : openSegments())
        if (auto segment = weak.lock())
            segment->release();
}

SharedSegment::Result SharedSegment::openHeld(const std::string& name, const std::string& host)
{
    // A repeat open in the same process reuses the object and adds no second holder entry.
    if (auto existing = openSegments()[host].lock())
        return {existing, true, ERROR_SUCCESS};
    const int descriptor = shm_open(host.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (descriptor < 0)
        return {nullptr, false, ERROR_FILE_NOT_FOUND};
    MappedHeader header(descriptor);
    // A header without the magic or without live holders is stale, so it is unlinked and reported
    // as absent.
    if (!header || header->magic != kMagic || header.pruneDeadHolders() == 0) {
        // Left behind by processes that died holding it: as good as gone.
        ::close(descriptor);
        shm_unlink(host.c_str());
        return {nullptr, false, ERROR_FILE_NOT_FOUND};
    }
    // A different stored name means two names share one hash, and the open is refused.
    if (!header.names(name) || !header.addHolder()) {
        ::close(descriptor);
        return {nullptr, false, ERROR_INVALID_HANDLE};
    }
    std::shared_ptr<SharedSegment> segment(new SharedSegment(host, descriptor, header->size, header->protect));
    openSegments()[host] = segment;
    return {segment, true, ERROR_SUCCESS};
}

SharedSegment::Result SharedSegment::open(const std::wstring& wideName)
{
    const std::string name = sectionName(wideName);
    // No header can hold a longer name, so such a section cannot exist.
    if (name.size() > kMaxNameBytes)
        return {nullptr, false, ERROR_FILE_NOT_FOUND};
    std::lock_guard guard(processMutex());
    MachineLock machineLock;
    if (!machineLock.held())
        return {nullptr, false, ERROR_ACCESS_DENIED};
    return openHeld(name, hostNameFor(name));
}

SharedSegment::Result SharedSegment::openOrCreate(const std::wstring& wideName, uint64_t size, DWORD protect)
{
    const std::string name = sectionName(wideName);
    if (name.size() > kMaxNameBytes)
        return {nullptr, false, ERROR_INVALID_PARAMETER};
    const std::string host = hostNameFor(name);

    std::lock_guard guard(processMutex());
    MachineLock machineLock;
    if (!machineLock.held())
        return {nullptr, false, ERROR_ACCESS_DENIED};
    // Create only when nothing usable exists; any other failure, such as a hash collision, is
    // returned as it is.
    if (Result opened = openHeld(name, host); opened.segment || opened.error != ERROR_FILE_NOT_FOUND)
        return opened;

    // O_EXCL together with the machine lock makes this process the object's only creator.
    const int descriptor = shm_open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return {nullptr, false, ERROR_ACCESS_DENIED};
    // The object spans the header page plus size bytes, and the data starts at kDataOffset.
    if (ftruncate(descriptor, static_cast<off_t>(kDataOffset + size)) != 0) {
        ::close(descriptor);
        shm_unlink(host.c_str());
        return {nullptr, false, ERROR_NOT_ENOUGH_MEMORY};
    }
    MappedHeader header(descriptor);
    if (!header) {
        ::close(descriptor);
        shm_unlink(host.c_str());
        return {nullptr, false, ERROR_NOT_ENOUGH_MEMORY};
    }
    header->magic = kMagic;
    header->protect = protect;
    header->size = size;
    // The count is set to zero and addHolder then records this pid as the first holder; existed is
    // false in the result.
    header->holderCount = 0;
    header->nameLength = static_cast<uint32_t>(name.size());
    std::memcpy(header->name, name.data(), name.size());
    header.addHolder();
    std::shared_ptr<SharedSegment> segment(new SharedSegment(host, descriptor, size, protect));
    openSegments()[host] = segment;
    return {segment, false, ERROR_SUCCESS};
}

SharedSegment::Result SharedSegment::createAnonymous(uint64_t size, DWORD protect)
{
    // A memfd has no shared name, so nobody else can open it; the empty host name skips the exit
    // hook, the holder bookkeeping and unlinking.
    const int descriptor = memfd_create("monovue-section", MFD_CLOEXEC);
    if (descriptor < 0)
        return {nullptr, false, ERROR_NOT_ENOUGH_MEMORY};
    if (ftruncate(descriptor, static_cast<off_t>(kDataOffset + size)) != 0) {
        ::close(descriptor);
        return {nullptr, false, ERROR_NOT_ENOUGH_MEMORY};
    }
    return {std::shared_ptr<SharedSegment>(new SharedSegment({}, descriptor, size, protect)), false, ERROR_SUCCESS};
}

} // namespace win32::memory
