/*
 * Declares the socket calls together with the startup, address and poll structures they share. The
 * usual flow is WSAStartup, then socket, then either bind, listen and accept, or connect; bytes
 * move through send and recv while WSAPoll reports readiness, and the end is shutdown, closesocket
 * and WSACleanup. Int-returning calls report failure as SOCKET_ERROR, and socket-returning calls
 * as INVALID_SOCKET, with WSAGetLastError giving the code.
 */
#pragma once
// Windows Sockets 2 as the product uses it: IPv4 stream sockets, polled, on this machine's own
// network stack. Names and values are Windows' (SOCKET is a handle-sized number, the poll bits
// and socket-level options are Winsock's), so the product's code is the same in both builds.
#include <windows.h>

using SOCKET = UINT_PTR;
// SOCKET is unsigned, so this is all ones, 0xFFFFFFFFFFFFFFFF with 64-bit pointers; compare with
// it rather than testing for a negative value.
#define INVALID_SOCKET (static_cast<SOCKET>(~static_cast<SOCKET>(0)))
#define SOCKET_ERROR (-1)


#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

#define AF_INET 2
#define SOCK_STREAM 1
#define IPPROTO_TCP 6
#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
// ~0x0004 is -5 as an int.
#define SO_EXCLUSIVEADDRUSE (static_cast<int>(~SO_REUSEADDR))
#define INADDR_ANY static_cast<ULONG>(0x00000000)
#define INADDR_LOOPBACK 0x7f000001
#define SOMAXCONN 0x7fffffff

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

struct in_addr {
    ULONG s_addr;
};
struct sockaddr {
    USHORT sa_family;
    char sa_data[14];
};
struct sockaddr_in {
    SHORT sin_family;
    // Network order: htons(8080) stores the bytes 0x1F and then 0x90.
    USHORT sin_port;
    in_addr sin_addr;
    char sin_zero[8];
};
// Equal sizes let a sockaddr_in be passed as a sockaddr* with sizeof(sockaddr_in) as the length.
static_assert(sizeof(sockaddr_in) == 16 && sizeof(sockaddr) == 16);

#define POLLRDNORM 0x0100
#define POLLRDBAND 0x0200
// POLLIN works out to 0x0300.
#define POLLIN (POLLRDNORM | POLLRDBAND)
#define POLLWRNORM 0x0010
#define POLLOUT POLLWRNORM
#define POLLERR 0x0001
#define POLLHUP 0x0002
#define POLLNVAL 0x0004
struct WSAPOLLFD {
    SOCKET fd;
    SHORT events;
    SHORT revents;
};
using LPWSAPOLLFD = WSAPOLLFD*;

int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();

SOCKET socket(int family, int type, int protocol);
int bind(SOCKET socket, const sockaddr* name, int length);
int listen(SOCKET socket, int backlog);
int getsockname(SOCKET socket, sockaddr* name, int* length);
SOCKET accept(SOCKET socket, sockaddr* address, int* length);
int connect(SOCKET socket, const sockaddr* name, int length);
int recv(SOCKET socket, char* buffer, int length, int flags);
int send(SOCKET socket, const char* buffer, int length, int flags);
int shutdown(SOCKET socket, int how);
int closesocket(SOCKET socket);
int setsockopt(SOCKET socket, int level, int name, const char* value, int length);
int WSAPoll(LPWSAPOLLFD sockets, ULONG count, INT timeoutMs);

ULONG htonl(ULONG host);
USHORT htons(USHORT host);
ULONG ntohl(ULONG network);
USHORT ntohs(USHORT network);
