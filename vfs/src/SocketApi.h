// vfs/src/SocketApi.h - Windows Sockets 2 with socket sets large enough for a core's 300
// connections (the system default holds 64).
#pragma once

#ifndef FD_SETSIZE
#define FD_SETSIZE 512
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

static_assert(FD_SETSIZE >= 512, "socket sets must hold a core's connections");
