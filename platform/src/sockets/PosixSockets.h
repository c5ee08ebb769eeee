#pragma once
// The machine's own IPv4 stream sockets, in the terms Winsock needs; kept apart from Winsock's
// declarations, whose names are the system's. Each call answers -1 with the Winsock error in
// `error`; interrupted calls are repeated.
#include <cstdint>

namespace platform::sockets {

int open(int& error);
// `address` and `port` in network order.
int bindTo(int socket, uint32_t address, uint16_t port, int& error);
int listenOn(int socket, int backlog, int& error);
int nameOf(int socket, uint32_t& address, uint16_t& port, int& error);
int acceptFrom(int socket, uint32_t& address, uint16_t& port, int& error);
int connectTo(int socket, uint32_t address, uint16_t port, int& error);
long receive(int socket, char* buffer, unsigned long length, int& error);
long transmit(int socket, const char* buffer, unsigned long length, int& error);
// `how`: 0 receive, 1 send, 2 both.
int shutDown(int socket, int how, int& error);
int closeSocket(int socket, int& error);
int setNoDelay(int socket, bool on, int& error);
int setExclusiveAddress(int socket, int& error);

struct PollEntry {
    int socket;
    bool wantRead;
    bool wantWrite;
    bool readable, writable, error, hangUp, invalid; // out
};
int poll(PollEntry* entries, unsigned long count, int timeoutMs, int& error);

} // namespace platform::sockets
