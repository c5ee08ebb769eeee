// Windows Sockets 2 over the machine's own IPv4 stream sockets. A SOCKET is the descriptor's
// number; errors are Winsock's, in the thread's last error as WSAGetLastError reads it.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "PosixSockets.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace sockets = platform::sockets;

namespace {

// Count of successful WSAStartup calls not yet matched by WSACleanup. Every socket entry point
// here checks it through started() before doing anything; WSAStartup, WSAGetLastError and the
// byte-order helpers do not.
std::atomic<int> g_startups{0};

// Fails with WSANOTINITIALISED in the thread's last error, so a caller only has to return its own
// failure value.
bool started()
{
    if (g_startups.load() > 0)
        return true;
    SetLastError(WSANOTINITIALISED);
    return false;
}

// A SOCKET is wider than an int. Values above INT32_MAX, INVALID_SOCKET among them, become -1
// rather than being truncated to a number that could name an unrelated open descriptor.
int descriptorOf(SOCKET socket)
{
    return socket > static_cast<SOCKET>(INT32_MAX) ? -1 : static_cast<int>(socket);
}

// The call's answer; on failure its error becomes the thread's last error.
template <typename Result>
Result finished(Result result, int error)
{
    // Only a negative answer is a failure; a 0 from receive (peer closed) or a success leaves the
    // last error untouched.
    if (result < 0)
        SetLastError(static_cast<DWORD>(error));
    return result;
}

bool readAddress(const sockaddr* name, int length, uint32_t& address, uint16_t& port)
{
    // The buffer must hold a whole sockaddr_in; a shorter length gives WSAEFAULT.
    if (!name || length < static_cast<int>(sizeof(sockaddr_in))) {
        SetLastError(WSAEFAULT);
        return false;
    }
    const auto* in = reinterpret_cast<const sockaddr_in*>(name);
    // Only IPv4 is carried by the layer below.
    if (in->sin_family != AF_INET) {
        SetLastError(WSAEAFNOSUPPORT);
        return false;
    }
    // Both values stay in network order, which is what the PosixSockets calls take.
    address = in->sin_addr.s_addr;
    port = in->sin_port;
    return true;
}

bool writeAddress(sockaddr* name, int* length, uint32_t address, uint16_t port)
{
    // A null buffer means the caller does not want the address, as accept allows; `length` is then
    // not read.
    if (!name)
        return true;
    if (!length || *length < static_cast<int>(sizeof(sockaddr_in))) {
        SetLastError(WSAEFAULT);
        return false;
    }
    // Zero-initialising fills sin_zero, and `*length` is set to the bytes actually written.
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = port;
    in.sin_addr.s_addr = address;
    std::memcpy(name, &in, sizeof in);
    *length = sizeof in;
    return true;
}

// A call that takes an IPv4 address (bind, connect).
int withAddress(SOCKET socket, const sockaddr* name, int length, int (*call)(int, uint32_t, uint16_t, int&))
{
    uint32_t address = 0;
    uint16_t port = 0;
    // The startup check runs first, so an uninitialised library is reported ahead of a bad
    // address.
    if (!started() || !readAddress(name, length, address, port))
        return SOCKET_ERROR;
    int error = 0;
    return finished(call(descriptorOf(socket), address, port, error), error);
}

// recv and send: no flags are supported (the product sends none).
template <typename Buffer>
int transfer(SOCKET socket, Buffer buffer, int length, int flags, long (*call)(int, Buffer, unsigned long, int&))
{
    if (!started())
        return SOCKET_ERROR;
    // A negative length is rejected before the cast to unsigned long, where -1 would become a huge
    // length.
    if (flags != 0 || length < 0) {
        SetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    int error = 0;
    // The byte count fits back into int because it cannot exceed `length`, itself an int.
    return static_cast<int>(finished(call(descriptorOf(socket), buffer, static_cast<unsigned long>(length), error), error));
}

} // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    // Unlike the other calls, WSAStartup returns its error code directly instead of setting the
    // last error.
    if (!data)
        return WSAEFAULT;
    // The low byte is the major version, so 1.x is refused. Any 2.x or later is accepted and
    // answered as 2.2: MAKEWORD(2, 0) has low byte 2 and reports wVersion 2.2.
    if (LOBYTE(versionRequested) < 2)
        return WSAVERNOTSUPPORTED;
    *data = WSADATA{};
    data->wVersion = MAKEWORD(2, 2);
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "WinSock 2.0");
    std::strcpy(data->szSystemStatus, "Running");
    // Each successful startup must be matched by one WSACleanup before started() fails again.
    ++g_startups;
    return 0;
}

int WSACleanup()
{
    // Decrements only while positive. A failed exchange reloads `count` with the current value, so
    // concurrent cleanups never push the counter below zero. Afterwards `count` holds the value
    // before the decrement: 1 gives success, 0 gives WSANOTINITIALISED.
    int count = g_startups.load();
    while (count > 0 && !g_startups.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    return 0;
}

int WSAGetLastError()
{
    // Each failure path in this file stores its Winsock code in the thread's last error, so
    // reading it back is enough.
    return static_cast<int>(GetLastError());
}

SOCKET socket(int family, int type, int protocol)
{
    if (!started())
        return INVALID_SOCKET;
    // Only IPv4 TCP is supported: protocol 0 or IPPROTO_TCP with AF_INET and SOCK_STREAM. Anything
    // else gets WSAEAFNOSUPPORT.
    if (family != AF_INET || type != SOCK_STREAM || (protocol != 0 && protocol != IPPROTO_TCP)) {
        SetLastError(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    int error = 0;
    const int descriptor = sockets::open(error);
    if (descriptor < 0) {
        SetLastError(static_cast<DWORD>(error));
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(descriptor);
}

int bind(SOCKET socket, const sockaddr* name, int length)
{
    return withAddress(socket, name, length, sockets::bindTo);
}

int listen(SOCKET socket, int backlog)
{
    if (!started())
        return SOCKET_ERROR;
    int error = 0;
    // SOMAXCONN is passed on as -1; any other backlog goes through unchanged.
    return finished(sockets::listenOn(descriptorOf(socket), backlog == SOMAXCONN ? -1 : backlog, error), error);
}

int getsockname(SOCKET socket, sockaddr* name, int* length)
{
    if (!started())
        return SOCKET_ERROR;
    uint32_t address = 0;
    uint16_t port = 0;
    int error = 0;
    // The lookup runs before the buffer check, so a bad socket is reported ahead of a null buffer.
    if (finished(sockets::nameOf(descriptorOf(socket), address, port, error), error) < 0)
        return SOCKET_ERROR;
    // Unlike accept, getsockname needs a buffer.
    if (!name) {
        SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    return writeAddress(name, length, address, port) ? 0 : SOCKET_ERROR;
}

SOCKET accept(SOCKET socket, sockaddr* name, int* length)
{
    if (!started())
        return INVALID_SOCKET;
    uint32_t address = 0;
    uint16_t port = 0;
    int error = 0;
    const int descriptor = sockets::acceptFrom(descriptorOf(socket), address, port, error);
    if (descriptor < 0) {
        SetLastError(static_cast<DWORD>(error));
        return INVALID_SOCKET;
    }
    // If the caller's buffer is too small, the new connection is closed so no descriptor is left
    // without an owner. WSAEFAULT stays the last error because closeSocket reports only into the
    // local `error`.
    if (!writeAddress(name, length, address, port)) {
        sockets::closeSocket(descriptor, error);
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(descriptor);
}

int connect(SOCKET socket, const sockaddr* name, int length)
{
    return withAddress(socket, name, length, sockets::connectTo);
}

int recv(SOCKET socket, char* buffer, int length, int flags)
{
    return transfer(socket, buffer, length, flags, sockets::receive);
}

int send(SOCKET socket, const char* buffer, int length, int flags)
{
    return transfer(socket, buffer, length, flags, sockets::transmit);
}

int shutdown(SOCKET socket, int how)
{
    if (!started())
        return SOCKET_ERROR;
    // SD_RECEIVE, SD_SEND and SD_BOTH are 0, 1 and 2, the same values shutDown takes, so `how` is
    // passed through as is.
    if (how < SD_RECEIVE || how > SD_BOTH) {
        SetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    int error = 0;
    return finished(sockets::shutDown(descriptorOf(socket), how, error), error);
}

int closesocket(SOCKET socket)
{
    if (!started())
        return SOCKET_ERROR;
    int error = 0;
    return finished(sockets::closeSocket(descriptorOf(socket), error), error);
}

int setsockopt(SOCKET socket, int level, int name, const char* value, int length)
{
    if (!started())
        return SOCKET_ERROR;
    if (!value) {
        SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    int error = 0;
    if (level == IPPROTO_TCP && name == TCP_NODELAY && length >= 1) {
        // Windows takes a BOOL, or a single byte, as the option's value.
        const bool on = length >= static_cast<int>(sizeof(BOOL)) ? *reinterpret_cast<const BOOL*>(value) != 0 : *value != 0;
        return finished(sockets::setNoDelay(descriptorOf(socket), on, error), error);
    }
    // Only the length is checked, because setExclusiveAddress takes no on/off argument.
    if (level == SOL_SOCKET && name == SO_EXCLUSIVEADDRUSE && length >= static_cast<int>(sizeof(BOOL)))
        return finished(sockets::setExclusiveAddress(descriptorOf(socket), error), error);
    // Every other option or level gets WSAENOPROTOOPT.
    SetLastError(WSAENOPROTOOPT);
    return SOCKET_ERROR;
}

int WSAPoll(LPWSAPOLLFD polled, ULONG count, INT timeoutMs)
{
    if (!started())
        return SOCKET_ERROR;
    // A null array with a count of 0 is allowed, and the poll then only waits.
    if (!polled && count > 0) {
        SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    std::vector<sockets::PollEntry> entries(count);
    for (ULONG i = 0; i < count; ++i) {
        // Only POLLIN and POLLOUT of the requested events are passed down; every output flag
        // starts false.
        entries[i] = {descriptorOf(polled[i].fd), (polled[i].events & POLLIN) != 0, (polled[i].events & POLLOUT) != 0,
                      false, false, false, false, false};
    }
    int error = 0;
    // Every negative timeout is normalised to -1.
    const int ready = finished(sockets::poll(entries.data(), count, timeoutMs < 0 ? -1 : timeoutMs, error), error);
    for (ULONG i = 0; i < count; ++i) {
        const sockets::PollEntry& entry = entries[i];
        // revents is rebuilt even when the poll fails, so entries then stay 0. Readable reports
        // only the POLLIN bits the caller asked for, and writable reports POLLWRNORM, which is
        // POLLOUT in Winsock.
        polled[i].revents = static_cast<SHORT>((entry.readable ? polled[i].events & POLLIN : 0) |
                                               (entry.writable ? POLLWRNORM : 0) | (entry.error ? POLLERR : 0) |
                                               (entry.hangUp ? POLLHUP : 0) | (entry.invalid ? POLLNVAL : 0));
    }
    return ready < 0 ? SOCKET_ERROR : ready;
}

ULONG htonl(ULONG host)
{
    // Swaps the bytes unconditionally, for a little-endian host. For example, 0x0A000001 becomes
    // 0x0100000A.
    return ((host & 0xffu) << 24) | ((host & 0xff00u) << 8) | ((host >> 8) & 0xff00u) | (host >> 24);
}

USHORT htons(USHORT host)
{
    // The shift happens in int, and the cast drops the high byte: 0x1F90 becomes 0x1F901F and then
    // 0x901F.
    return static_cast<USHORT>((host << 8) | (host >> 8));
}

ULONG ntohl(ULONG network)
{
    // A byte swap is its own inverse, so the network-to-host functions reuse the host-to-network
    // ones.
    return htonl(network);
}

USHORT ntohs(USHORT network)
{
    return htons(network);
}
