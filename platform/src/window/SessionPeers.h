#pragma once
// The other real processes running on the same machine root. Each process that has top-level
// windows publishes a record of them in the session folder and listens on a Unix datagram
// socket beside it, so that another process finds its windows (FindWindow, EnumWindows) and
// posts to them (PostMessage, SetForegroundWindow):
//
//   <root>/session/processes/<pid>.windows   records of the process's top-level windows
//   <root>/session/processes/<pid>.sock      requests to the process
//
// The session folder is readable by the machine's user only. A request may only post to or
// activate a top-level window of the receiving process.
#include "PeerRecords.h"

#include <sim/DesktopWindow.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace win32::window {

class SessionPeers {
public:
    static SessionPeers& instance();

    // Rewrites this process's record; binds its socket the first time.
    void publish(const std::vector<sim::DesktopWindow>& windows);
    // Top-level windows of the other live processes.
    std::vector<sim::DesktopWindow> windows();
    std::optional<sim::DesktopWindow> find(uint32_t handle);
    // Sends a request to the process that owns the window; false when it cannot be reached.
    bool send(const sim::DesktopWindow& target, const PeerRequest& request);

private:
    SessionPeers() = default;
    std::filesystem::path folder() const;
    void bindLocked(const std::filesystem::path& folder);
    static void receive(int socket, std::filesystem::path path);

    std::mutex mutex_;
    // The folder this process is bound in, its socket, and the last record it wrote.
    std::filesystem::path boundFolder_;
    int socket_ = -1;
    std::vector<uint8_t> lastRecord_;
    bool published_ = false;
};

} // namespace win32::window
