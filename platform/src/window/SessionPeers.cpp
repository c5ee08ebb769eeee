/*
 * Lets real processes sharing a machine root see and reach each other's top-level windows through
 * files and Unix datagram sockets in the session processes folder. publishTopLevelWindows gathers
 * this process's top-level windows and hands them to the singleton's publish. On the first
 * non-empty publish in a folder, publish binds a socket named after the process id and starts a
 * detached thread that decodes requests and posts to or activates local windows. windows() reads
 * the other processes' record files and deletes those of dead processes. send writes one datagram
 * to the owner's socket, and g_cleanup removes this process's two files at static destruction.
 */
#include "SessionPeers.h"

#include "WindowManager.h"

#include <sim/Machine.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace win32::window {
namespace {

std::filesystem::path socketPath(const std::filesystem::path& folder, uint32_t processId)
{
    return folder / (std::to_string(processId) + ".sock");
}

std::filesystem::path recordPath(const std::filesystem::path& folder, uint32_t processId)
{
    return folder / (std::to_string(processId) + ".windows");
}

// A path that does not fit sun_path with its terminator is refused, not truncated.
bool toAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Uses a fresh unbound socket per request and closes it at once; true means all 32 bytes were
// sent, not that the receiver acted on them.
bool sendDatagram(const std::filesystem::path& path, const PeerRequest& request)
{
    sockaddr_un address;
    if (!toAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto bytes = encodeRequest(request);
    const ssize_t sent =
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return sent == static_cast<ssize_t>(bytes.size());
}

bool processAlive(uint32_t processId)
{
    // Signal 0 only tests existence; EPERM means the process exists under another user, so it
    // counts as alive.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

// Removes this process's files when it ends.
struct ExitCleanup {
    std::mutex mutex;
    std::filesystem::path folder;
    // The folder is set only after a successful bind, so a process that never bound removes
    // nothing.
    ~ExitCleanup()
    {
        std::lock_guard guard(mutex);
        if (folder.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove(recordPath(folder, GetCurrentProcessId()), ignored);
        std::filesystem::remove(socketPath(folder, GetCurrentProcessId()), ignored);
    }
};
ExitCleanup g_cleanup;

} // namespace

SessionPeers& SessionPeers::instance()
{
    static auto* peers = new SessionPeers; // never destroyed: its receiver thread outlives statics
    return *peers;
}

std::filesystem::path SessionPeers::folder() const
{
    // Recomputed on each call because the current machine, and so its root, can change within the
    // process.
    return sim::Machine::current().root() / "session" / "processes";
}

void SessionPeers::bindLocked(const std::filesystem::path& folder)
{
    // The old receiver thread owns the old fd and closes it after the stop request, so here the
    // member is only forgotten, not closed.
    if (socket_ >= 0) {
        // A new machine in this process: the old listener ends on its own stop request.
        sendDatagram(socketPath(boundFolder_, GetCurrentProcessId()), PeerRequest{PeerRequest::kStop});
        socket_ = -1;
    }
    boundFolder_ = folder;
    // Clearing these makes publish write the record into the new folder even if the bytes match
    // the old one.
    lastRecord_.clear();
    published_ = false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path path = socketPath(folder, GetCurrentProcessId());
    sockaddr_un address;
    if (!toAddress(path, address)) {
        std::fprintf(stderr, "platform: session socket path %s is too long; other processes cannot post here\n",
                     path.c_str());
        return;
    }
    // A stale socket file left at this path would make bind fail with the address in use.
    std::filesystem::remove(path, error);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "platform: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    socket_ = fd;
    {
        std::lock_guard guard(g_cleanup.mutex);
        g_cleanup.folder = folder;
    }
    // The thread gets its own copies of fd and path, so it never touches the members.
    std::thread(receive, fd, path).detach();
}

void SessionPeers::receive(int socket, std::filesystem::path path)
{
    // One byte larger than a request, so an oversized datagram shows as too long instead of being
    // cut to exactly 32 bytes.
    uint8_t buffer[kPeerRequestSize + 1];
    for (;;) {
        const ssize_t size = ::recv(socket, buffer, sizeof buffer, 0);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const auto request = decodeRequest(buffer, static_cast<size_t>(size));
        if (!request)
            continue; // malformed bytes from outside are dropped
        if (request->kind == PeerRequest::kStop)
            break;
        const HWND window = toHwnd(request->window);
        auto target = local(window);
        // Requests for unknown, child or message-only windows are dropped without a reply.
        if (!target || target->parent || target->messageOnly)
            continue;
        if (request->kind == PeerRequest::kPost)
            PostMessageW(window, request->message, static_cast<WPARAM>(request->wParam),
                         static_cast<LPARAM>(request->lParam));
        else
            desktop().setForeground(request->window);
    }
    ::close(socket);
}

void SessionPeers::publish(const std::vector<sim::DesktopWindow>& windows)
{
    // Encoded before taking the mutex; the file is these 1068-byte records back to back.
    std::vector<uint8_t> bytes;
    for (const sim::DesktopWindow& window : windows) {
        const auto record = encodeWindowRecord(window);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    std::lock_guard guard(mutex_);
    const std::filesystem::path current = folder();
    // An empty list never binds, so a process without top-level windows creates no files in a new
    // folder.
    if (current != boundFolder_) {
        if (windows.empty())
            return; // nothing to tell anyone yet
        bindLocked(current);
    }
    // Skips the write when nothing changed since the last successful one.
    if (published_ && bytes == lastRecord_)
        return;
    // Written beside and renamed, so a reader never sees half a record.
    const std::filesystem::path path = recordPath(current, GetCurrentProcessId());
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "platform: cannot write %s\n", temporary.c_str());
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "platform: cannot publish %s: %s\n", path.c_str(), error.message().c_str());
        return;
    }
    // Stored only after the rename succeeds, so a failed write is tried again on the next publish.
    lastRecord_ = std::move(bytes);
    published_ = true;
}

std::vector<sim::DesktopWindow> SessionPeers::windows()
{
    std::vector<sim::DesktopWindow> found;
    std::error_code error;
    const std::filesystem::path current = folder();
    // Stepped with an error code: a range-for's step throws when reading the folder fails.
    for (std::filesystem::directory_iterator entry(current, error), done; !error && entry != done;
         entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        if (path.extension() != ".windows")
            continue;
        char* end = nullptr;
        const std::string stem = path.stem().string();
        const unsigned long processId = std::strtoul(stem.c_str(), &end, 10);
        // The stem must be a whole decimal number; "12a.windows" leaves end on 'a' and is skipped,
        // as is this process's own file.
        if (*end || processId == GetCurrentProcessId())
            continue;
        if (!processAlive(static_cast<uint32_t>(processId))) {
            // Left behind by a process that ended without cleaning up.
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            std::filesystem::remove(socketPath(current, static_cast<uint32_t>(processId)), ignored);
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A trailing partial record is ignored: 2200 bytes hold two full records and 64 leftover
        // bytes.
        for (size_t offset = 0; offset + kPeerWindowRecordSize <= bytes.size(); offset += kPeerWindowRecordSize) {
            auto window = decodeWindowRecord(bytes.data() + offset);
            // A record only speaks for the process that wrote it.
            if (window && window->processId == processId)
                found.push_back(std::move(*window));
        }
    }
    return found;
}

std::optional<sim::DesktopWindow> SessionPeers::find(uint32_t handle)
{
    // Rescans every peer file on each call; the first window with the handle wins.
    for (sim::DesktopWindow& window : windows()) {
        if (window.handle == handle)
            return std::move(window);
    }
    return std::nullopt;
}

bool SessionPeers::send(const sim::DesktopWindow& target, const PeerRequest& request)
{
    // The socket is addressed by the target's process id in the current folder; if nothing is
    // bound there, sendto fails and this returns false.
    return sendDatagram(socketPath(folder(), target.processId), request);
}

void publishTopLevelWindows()
{
    std::vector<sim::DesktopWindow> own;
    const uint32_t self = GetCurrentProcessId();
    for (const sim::DesktopWindow& window : desktop().windows()) {
        // Windows of other processes that the desktop knows about are not republished here.
        if (window.processId == self && window.isTopLevel())
            own.push_back(window);
    }
    SessionPeers::instance().publish(own);
}

} // namespace win32::window
