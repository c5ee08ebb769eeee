#pragma once
// A socket that turns readable for good once the server stops. The server's threads wait on it
// beside their own socket, so they sleep until there is work or the server ends: Windows wakes
// no thread that waits on a socket another thread shuts down, so the signal is a loopback
// connection of its own, whose sending side is shut down to stop.
#include <winsock2.h>

namespace browser {

class StopSignal {
public:
    // Needs Windows Sockets started; throws std::runtime_error when the connection cannot be made.
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Any thread: every wait on `waitable` ends, now and from now on.
    void raise();
    SOCKET waitable() const noexcept { return m_receiver; }

private:
    SOCKET m_receiver = INVALID_SOCKET; // readable (its peer's end) once raised
    SOCKET m_sender = INVALID_SOCKET;
};

} // namespace browser
