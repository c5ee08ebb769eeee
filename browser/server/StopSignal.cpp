#include "StopSignal.h"

#include <stdexcept>

namespace browser {
namespace {

sockaddr_in loopbackAddress()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Accepts `sender`'s connection on `listener`. Another program may connect to the port first:
// such a connection is closed, and only the one from `sender`'s own address is taken.
SOCKET acceptFrom(SOCKET listener, SOCKET sender)
{
    sockaddr_in own{};
    int length = sizeof own;
    if (::getsockname(sender, reinterpret_cast<sockaddr*>(&own), &length) != 0)
        return INVALID_SOCKET;
    for (;;) {
        sockaddr_in peer{};
        length = sizeof peer;
        const SOCKET accepted = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &length);
        if (accepted == INVALID_SOCKET)
            return INVALID_SOCKET;
        if (peer.sin_port == own.sin_port && peer.sin_addr.s_addr == own.sin_addr.s_addr)
            return accepted;
        ::closesocket(accepted);
    }
}

} // namespace

StopSignal::StopSignal()
{
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    m_sender = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener != INVALID_SOCKET && m_sender != INVALID_SOCKET) {
        const BOOL exclusive = TRUE;
        ::setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                     sizeof exclusive);
        sockaddr_in address = loopbackAddress();
        int length = sizeof address;
        // The connection waits in the backlog once connect returns, so the accept finds it.
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            ::connect(m_sender, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            m_receiver = acceptFrom(listener, m_sender);
    }
    if (listener != INVALID_SOCKET)
        ::closesocket(listener);
    if (m_receiver == INVALID_SOCKET) {
        if (m_sender != INVALID_SOCKET)
            ::closesocket(m_sender);
        throw std::runtime_error("the page server cannot make its stop signal");
    }
}

StopSignal::~StopSignal()
{
    ::closesocket(m_receiver);
    ::closesocket(m_sender);
}

void StopSignal::raise()
{
    // The receiver reads the end of the stream from now on, which every wait sees as readable.
    ::shutdown(m_sender, SD_SEND);
}

} // namespace browser
