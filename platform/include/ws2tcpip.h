#pragma once
// The TCP options of Windows Sockets 2.
#include "winsock2.h"

#define TCP_NODELAY 0x0001
