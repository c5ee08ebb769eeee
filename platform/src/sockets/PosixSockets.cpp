#include "PosixSockets.h"

// Only the error numbers: Winsock's own declarations would clash with the POSIX ones below.
#include "win32/errors.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform::sockets {
namespace {

int winsockError(int posixError)
{
    switch (posixError) {
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case ENOTSOCK: return WSAENOTSOCK;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    default: return WSAEINVAL;
    }
}

// Repeats a call the kernel interrupted; otherwise notes its error.
template <typename Call>
auto retried(int& error, Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0)
            return result;
        if (errno != EINTR) {
            error = winsockError(errno);
            return result;
        }
    }
}

sockaddr_in addressOf(uint32_t address, uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = port;
    return result;
}

} // namespace

int open(int& error)
{
    // Winsock's sockets are not inherited by the programs this one starts.
    return retried(error, [] { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); });
}

int bindTo(int socket, uint32_t address, uint16_t port, int& error)
{
    const sockaddr_in name = addressOf(address, port);
    return retried(error, [&] { return ::bind(socket, reinterpret_cast<const sockaddr*>(&name), sizeof name); });
}

int listenOn(int socket, int backlog, int& error)
{
    return retried(error, [&] { return ::listen(socket, backlog < 0 ? SOMAXCONN : backlog); });
}

int nameOf(int socket, uint32_t& address, uint16_t& port, int& error)
{
    sockaddr_in name{};
    socklen_t length = sizeof name;
    const int result =
        retried(error, [&] { return ::getsockname(socket, reinterpret_cast<sockaddr*>(&name), &length); });
    address = name.sin_addr.s_addr;
    port = name.sin_port;
    return result;
}

int acceptFrom(int socket, uint32_t& address, uint16_t& port, int& error)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int result = retried(
        error, [&] { return ::accept4(socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC); });
    address = peer.sin_addr.s_addr;
    port = peer.sin_port;
    return result;
}

int connectTo(int socket, uint32_t address, uint16_t port, int& error)
{
    const sockaddr_in name = addressOf(address, port);
    return retried(error, [&] { return ::connect(socket, reinterpret_cast<const sockaddr*>(&name), sizeof name); });
}

long receive(int socket, char* buffer, unsigned long length, int& error)
{
    return retried(error, [&] { return ::recv(socket, buffer, length, 0); });
}

long transmit(int socket, const char* buffer, unsigned long length, int& error)
{
    // A peer gone away is an error of the call, as on Windows, not a signal that ends the program.
    return retried(error, [&] { return ::send(socket, buffer, length, MSG_NOSIGNAL); });
}

int shutDown(int socket, int how, int& error)
{
    const int posixHow = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return retried(error, [&] { return ::shutdown(socket, posixHow); });
}

int closeSocket(int socket, int& error)
{
    if (::close(socket) == 0)
        return 0;
    error = winsockError(errno);
    return -1;
}

int setNoDelay(int socket, bool on, int& error)
{
    const int value = on ? 1 : 0;
    return retried(error, [&] { return ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value); });
}

int setExclusiveAddress(int, int&)
{
    // A Linux socket never shares its address with another bound without SO_REUSEADDR.
    return 0;
}

int poll(PollEntry* entries, unsigned long count, int timeoutMs, int& error)
{
    // Linux skips a negative descriptor where Windows answers POLLNVAL for a bad socket: such an
    // entry counts as ready at once, so that a poll of bad sockets alone never waits forever.
    std::vector<pollfd> polled(count);
    int bad = 0;
    for (unsigned long i = 0; i < count; ++i) {
        bad += entries[i].socket < 0 ? 1 : 0;
        polled[i] = {entries[i].socket, static_cast<short>((entries[i].wantRead ? POLLIN : 0) |
                                                           (entries[i].wantWrite ? POLLOUT : 0)),
                     0};
    }
    int result = retried(error, [&] { return ::poll(polled.data(), count, bad > 0 ? 0 : timeoutMs); });
    if (result >= 0)
        result += bad;
    for (unsigned long i = 0; i < count; ++i) {
        if (entries[i].socket < 0)
            polled[i].revents = POLLNVAL;
        const short got = result > 0 ? polled[i].revents : 0;
        entries[i].readable = (got & POLLIN) != 0;
        entries[i].writable = (got & POLLOUT) != 0;
        entries[i].error = (got & POLLERR) != 0;
        entries[i].hangUp = (got & POLLHUP) != 0;
        entries[i].invalid = (got & POLLNVAL) != 0;
    }
    return result;
}

} // namespace platform::sockets
