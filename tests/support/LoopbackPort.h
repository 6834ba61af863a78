// tests/support/LoopbackPort.h - a UDP port of the loopback address that nothing uses, as the
// system gives it, for tests that start a receiver beside others running at the same time.
// Include it before <windows.h>.
#pragma once

#include <winsock2.h>

// A port the system gave a socket bound to 127.0.0.1 and then closed again (sockets must be
// set up; 0 when they are not).
inline int freeUdpPort() {
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return 0;
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = ::inet_addr("127.0.0.1");
  ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
  int size = sizeof local;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &size);
  ::closesocket(s);
  return ntohs(local.sin_port);
}
